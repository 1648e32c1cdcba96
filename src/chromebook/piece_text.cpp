/*
 * Builds the shell text sent to a device. Fill and Served put values into line patterns.
 * StatusLine and PipedStatusLine make the curl posts that report a stage back to the server.
 * ShellWord and DoubleQuoteEscaped quote device-derived text. The battery helpers choose between
 * posting the whole uevent file and posting one named file from the battery folder.
 */
#include "chromebook/piece_text.h"

// A placeholder consumes a value only while values remain, so Fill("%s-%s", {"a"}) gives "a-%s".
// "%d" takes the string as given, with no number formatting, and values are inserted unescaped.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    bool slot = pattern[i] == '%' && i + 1 < pattern.size() &&
                (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && next != values.end();
    if (slot) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string Served(std::string_view pattern, const RunContext& ctx) {
  std::string out;
  size_t from = 0;
  for (size_t at = pattern.find("%s"); at != std::string_view::npos; at = pattern.find("%s", from)) {
    out += pattern.substr(from, at - from);
    out += ctx.server_address;
    from = at + 2;
  }
  out += pattern.substr(from);
  return out;
}

std::string StatusLine(std::string_view stage, const RunContext& ctx) {
  // The stage text goes inside double quotes unescaped.
  return Fill("echo \"ZPX_STATUS: %s\" | curl -s %s -d@-\n", {stage, ctx.server_address});
}

std::string PipedStatusLine(std::string_view stage, const RunContext& ctx) {
  return Fill("echo \"ZPX_STATUS: %s\" | curl -s %s -d@- | bash\n", {stage, ctx.server_address});
}

std::string DoubleQuoteEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

// The text is left bare only when it is non-empty and made entirely of letters, digits and
// "/._-:+@%=,". Otherwise each single quote becomes '\'' inside single quotes, so "it's" becomes
// 'it'\''s' and an empty text becomes ''.
std::string ShellWord(std::string_view text) {
  bool plain = !text.empty();
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              std::string_view("/._-:+@%=,").find(c) != std::string_view::npos;
    plain = plain && ok;
  }
  if (plain) return std::string(text);
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool BatteryUsesUevent(const DeviceRecord& record) {
  return record.battery_uevent_complete &&
         record.battery_location.find("uevent") != std::string::npos;
}

std::string BatteryFolder(const DeviceRecord& record) {
  // For example, "/sys/x/BAT0/uevent" gives "/sys/x/BAT0". Without "uevent", the whole location is
  // used. Trailing slashes are trimmed, but a lone "/" is kept.
  std::string folder = record.battery_location.substr(0, record.battery_location.find("uevent"));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string BatteryReadLines(const DeviceRecord& record, std::string_view name,
                             std::string_view folder_line_end, const RunContext& ctx) {
  // In the uevent case, `name` and `folder_line_end` go unused and the single cat line ends in "
  // \n". Otherwise the "Individual" announcement line comes first, then the cat of folder/name,
  // closed by `folder_line_end`.
  if (BatteryUsesUevent(record)) {
    return Fill("cat %s | curl -s %s -d@- \n",
                {ShellWord(record.battery_location), ctx.server_address});
  }
  std::string file = BatteryFolder(record) + "/" + std::string(name);
  return Fill("echo \"Individual %s\" | curl -s %s -d@-\n", {name, ctx.server_address}) +
         Fill("cat %s | curl -s %s -d@-", {ShellWord(file), ctx.server_address}) +
         std::string(folder_line_end);
}
