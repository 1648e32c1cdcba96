/*
 * Converts MethodMap.ini between its text and a list of name and method pairs. The file holds a
 * COUNT and numbered MAP_n_NAME and MAP_n_METHOD keys under [METHOD_MAP]. The list is capped at
 * kMaxMethodMapEntries both on reading and on writing. Editor lines can also be turned into
 * entries, and the file is read and written through the ERP config file helpers.
 */
#include "erp/method_map.h"

#include <algorithm>

#include "erp/erp_files.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "foundation/text_helpers.h"

namespace {

// One less than the header's 64 and 128.
constexpr size_t kNameCapacity = 63;
constexpr size_t kMethodCapacity = 127;

}  // namespace

std::vector<MethodMapEntry> ParseMethodMap(const std::string& text) {
  int count = 0;
  GetIniValue(text, "[METHOD_MAP]", "COUNT", count);
  // COUNT = 50 gives 32 entries; a negative COUNT gives none.
  count = std::clamp(count, 0, kMaxMethodMapEntries);
  std::vector<MethodMapEntry> entries(count);
  for (int i = 0; i < count; ++i) {
    GetIniValue(text, "[METHOD_MAP]", FormatText("MAP_%d_NAME", i), entries[i].name, kNameCapacity);
    GetIniValue(text, "[METHOD_MAP]", FormatText("MAP_%d_METHOD", i), entries[i].method, kMethodCapacity);
  }
  return entries;
}

std::string FormatMethodMap(const std::vector<MethodMapEntry>& entries) {
  // Both fields are cut to their capacities, so reading the written text back gives the same count
  // and lengths.
  const int count = std::min(static_cast<int>(entries.size()), kMaxMethodMapEntries);
  std::string text = FormatText("[METHOD_MAP]\nCOUNT = %d\n\n", count);
  for (int i = 0; i < count; ++i) {
    // An entry {"Purge", "NIST"} is written as MAP_0_NAME   = "Purge".
    text += FormatText("MAP_%d_NAME   = \"%s\"\n", i, IniSafeString(entries[i].name.substr(0, kNameCapacity)).c_str());
    text += FormatText("MAP_%d_METHOD = \"%s\"\n", i,
                       IniSafeString(entries[i].method.substr(0, kMethodCapacity)).c_str());
  }
  return fs::ToCrLf(text);
}

std::vector<MethodMapEntry> MethodMapFromLines(const std::vector<std::string>& lines) {
  std::vector<MethodMapEntry> entries;
  for (const std::string& line : lines) {
    // Lines past the 32nd are dropped.
    if (entries.size() == kMaxMethodMapEntries) break;
    MethodMapEntry entry;
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      // Splits at the first "=": "Purge = a=b" gives name "Purge" and method "a=b". A line without
      // "=" still takes one of the 32 slots.
      entry.name = TrimmedText(line.substr(0, equals));
      entry.method = TrimmedText(line.substr(equals + 1));
    }
    entries.push_back(entry);
  }
  return entries;
}

std::string MethodMapPath() { return ErpConfigFilePath("MethodMap.ini"); }

std::vector<MethodMapEntry> LoadMethodMap() {
  std::optional<std::string> text = LoadSettingsText(MethodMapPath());
  // No text gives an empty map.
  return text ? ParseMethodMap(*text) : std::vector<MethodMapEntry>();
}

bool SaveMethodMap(const std::vector<MethodMapEntry>& entries) {
  return SaveErpConfigFile("MethodMap.ini", FormatMethodMap(entries));
}
