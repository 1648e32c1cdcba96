#include "database/remote_query.h"

#include "database/remote_query_steps.h"
#include "foundation/log.h"

int ZPX_ProcessRemoteQuery(const std::string& source_serial, const std::string& buffer, std::string& message) {
  if (buffer.empty()) return -1;
  // glibc writes the 0x of a pointer itself.
  WriteLogF(0, "\nZPX_ProcessRemoteQuery(%s, %p) \n", source_serial.c_str(), static_cast<const void*>(buffer.data()));
  WriteLog(buffer, 0);
  RemoteBuffer parsed = ParseRemoteBuffer(buffer);
  WriteLogF(0, "Template : %s\n", parsed.profile.c_str());
  if (parsed.Cut()) WriteLogF(0, "Buffer count %d cut to %d\n", parsed.declared_count, kMaxBufferItems);
  std::shared_ptr<const DatabaseModel> model = RemoteProfileModel(parsed.profile, message);
  if (!model || model->tables.empty()) {
    WriteLog("ZPX_ProcessRemoteQuery_2: No DBtable\n", 0);
    // Waiting cannot bring a profile that is missing or has no tables: the buffer goes to
    // the error file rather than holding up the buffers behind it.
    if (message.empty()) message = "ZPX_ProcessRemoteQuery_2: No DBtable\n";
    return 2;
  }
  if (parsed.version == 2) return ProcessVersion2Buffer(*model, parsed, message, ZPX_DB_Init);
  return ProcessOlderBuffer(*model, source_serial, parsed, message, ZPX_DB_Init);
}
