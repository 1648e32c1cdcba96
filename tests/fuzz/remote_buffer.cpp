// Database buffers come from clients and wait in the queue: any text must read into
// statements, and every statement must survive the server's reading of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/remote_buffer.h"
#include "database/remote_statement_text.h"

namespace {

void ReadStatement(const std::string& sql) {
  LookupColumnCount(sql);
  LookupRowNumber(sql);
  FillRowIdPlaceholder(sql, "17");
  CompleteSystemUpdate(sql, "17");
  InsertColumnPosition(sql, "sn");
  InsertValueAt(sql, 1, true);
  InsertValueAt(sql, 0, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  RemoteBuffer buffer = ParseRemoteBuffer(text);
  ReadStatement(text);
  for (const RemoteTableStatements& group : buffer.tables) {
    ReadStatement(group.lookup);
    ReadStatement(group.update);
  }
  for (const RemoteDeviceStatements& device : buffer.devices) ReadStatement(device.insert);
  return 0;
}
