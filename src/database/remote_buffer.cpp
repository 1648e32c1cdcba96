/*
 * Reads a client's INI-style buffer into a RemoteBuffer. Version 2 yields lookup/insert/update
 * triples per table from [DATABASE]; older buffers yield system, component and device statements.
 * Each count is clamped to 0..kMaxBufferItems while the largest stated count is kept, so callers
 * can report the cut.
 */
#include "database/remote_buffer.h"

#include <algorithm>
#include <cstdint>

#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

// Statements are as long as the client made them.
constexpr size_t kStatementCapacity = std::string::npos;

std::string Statement(const std::string& text, const char* section, const std::string& key) {
  std::string value;
  GetIniValue(text, section, key, value, kStatementCapacity);
  return value;
}

// Example: COUNT=2000 records 2000 in declared_count and returns 1024. A negative count returns 0
// and cannot raise declared_count above its starting 0.
int Count(const std::string& text, const char* section, const char* key, RemoteBuffer& buffer) {
  int32_t count = 0;
  GetIniValue(text, section, key, count);
  buffer.declared_count = std::max(buffer.declared_count, static_cast<int>(count));
  return std::clamp(static_cast<int>(count), 0, kMaxBufferItems);
}

std::string Key(const char* format, int index) { return FormatText(format, index); }

}  // namespace

RemoteBuffer ParseRemoteBuffer(const std::string& text) {
  RemoteBuffer buffer;
  GetIniValue(text, "[DATABASE]", "TEMPLATE", buffer.profile);
  int32_t version = 0;
  GetIniValue(text, "[DATABASE]", "VERSION", version);
  buffer.version = version;
  // Version 2 returns here, so its [SYSTEM], [COMPONENT] and [DEVICE] sections are never read.
  if (buffer.version == 2) {
    int count = Count(text, "[DATABASE]", "TABLECOUNT", buffer);
    for (int i = 0; i < count; ++i) {
      buffer.tables.push_back({Statement(text, "[DATABASE]", Key("SQL_%d_TEST", i)),
                               Statement(text, "[DATABASE]", Key("SQL_%d_NEW", i)),
                               Statement(text, "[DATABASE]", Key("SQL_%d_UPDATE", i))});
    }
    return buffer;
  }
  buffer.system_count = Count(text, "[SYSTEM]", "COUNT", buffer);
  // Only the first system pair (index 0) is read, whatever COUNT states.
  if (buffer.system_count > 0) {
    buffer.system_insert = Statement(text, "[SYSTEM]", "QNEW0");
    buffer.system_update = Statement(text, "[SYSTEM]", "QUPDATE0");
  }
  int components = Count(text, "[COMPONENT]", "COUNT", buffer);
  for (int i = 0; i < components; ++i) buffer.components.push_back(Statement(text, "[COMPONENT]", Key("QNEW%d", i)));
  int devices = Count(text, "[DEVICE]", "COUNT", buffer);
  for (int i = 0; i < devices; ++i) {
    buffer.devices.push_back({Statement(text, "[DEVICE]", Key("QSN%d", i)), Statement(text, "[DEVICE]", Key("QNEW%d", i)),
                              Statement(text, "[DEVICE]", Key("QUPDATE%d", i))});
  }
  return buffer;
}
