/*
 * Keeps the parsed Updates.ini in a mutex-guarded optional that every caller shares.
 * GetUpdatesSettings returns a copy and loads the file on first use, and LoadUpdatesSettings
 * replaces the copy in force. SaveIgnoredUpdates rewrites only the [IGNORE_UPDATE] section,
 * keeping every other line byte for byte, then puts the new list into the copy in force.
 */
#include "updates/updates_settings.h"

#include <mutex>
#include <optional>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"

namespace {

// Rows past number 20 are never read, whatever COUNT says.
constexpr int kMostRows = 20;
// Far more than any operator ignores; bounds the reading of a damaged COUNT.
constexpr int kMostIgnored = 1000;
constexpr const char* kFilesSection = "[FILES]";
constexpr const char* kIgnoreSection = "[IGNORE_UPDATE]";

std::mutex settings_mutex;
std::optional<UpdatesSettings> settings_in_force;

std::string Text(const std::string& text, const char* section, const std::string& key) {
  std::string value;
  GetIniValue(text, section, key, value);
  return value;
}

// The file's lines, each with its own line end, so untouched lines are written back as
// they were read.
std::vector<std::string> LinesWithEnds(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // A last line without a line end runs to the end of the text.
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

bool IsSectionHeader(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  // Leading blanks and tabs are skipped; a line whose first other character is '[' counts as a
  // header.
  return first != std::string::npos && line[first] == '[';
}

std::string IgnoreSectionText(const std::vector<std::string>& ignored) {
  std::string text = std::string(kIgnoreSection) + "\r\n";
  // The names are numbered from 1 and each is passed through IniSafeString inside quotes, the form
  // that ParseUpdatesSettings reads back through FILE_%d.
  text += FormatText("COUNT = %zu\r\n", ignored.size());
  for (size_t i = 0; i < ignored.size(); ++i) {
    text += FormatText("FILE_%zu = \"%s\"\r\n", i + 1, IniSafeString(ignored[i]).c_str());
  }
  return text;
}

// `bytes` with its [IGNORE_UPDATE] section (header up to the next section) replaced, or
// the section appended when there is none.
std::string WithIgnoreSection(const std::string& bytes, const std::vector<std::string>& ignored) {
  std::string out;
  bool replaced = false;
  bool skipping = false;
  for (const std::string& line : LinesWithEnds(bytes)) {
    if (IsSectionHeader(line)) {
      skipping = false;
      // Only the first header containing "[IGNORE_UPDATE]" is replaced, and its old lines are
      // dropped up to the next header; a later section of the same name is kept as it was.
      if (!replaced && line.find(kIgnoreSection) != std::string::npos) {
        out += IgnoreSectionText(ignored);
        replaced = true;
        skipping = true;
        continue;
      }
    }
    if (!skipping) out += line;
  }
  if (!replaced) {
    // An unterminated last line is closed first, so the appended header starts on a line of its
    // own.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    out += IgnoreSectionText(ignored);
  }
  return out;
}

}  // namespace

UpdatesSettings ParseUpdatesSettings(const std::string& text) {
  UpdatesSettings settings;
  int count = 0;
  GetIniValue(text, kFilesSection, "COUNT", count);
  for (int n = 1; n <= count && n <= kMostRows; ++n) {
    UpdateRow row;
    row.name = Text(text, kFilesSection, FormatText("Name_%02d", n));
    row.download = Text(text, kFilesSection, FormatText("Download_%02d", n));
    row.display = Text(text, kFilesSection, FormatText("Display_%02d", n));
    row.local = Text(text, kFilesSection, FormatText("Local_%02d", n));
    row.sha256 = LowerCase(Text(text, kFilesSection, FormatText("SHA256_%02d", n)));
    // The test is case-sensitive on the download address, and the row is dropped even when its
    // name is present.
    if (row.download.find("Linux") != std::string::npos) {
      WriteLog("Removing Linux from downloads\n", 0);
      continue;
    }
    // A skipped row still uses up its number, so it counts toward the 20.
    if (row.name.empty() || row.download.empty()) continue;
    if (row.display.empty()) row.display = row.name;
    settings.rows.push_back(row);
  }
  int ignored = 0;
  GetIniValue(text, kIgnoreSection, "COUNT", ignored);
  for (int n = 1; n <= ignored && n <= kMostIgnored; ++n) {
    std::string name = Text(text, kIgnoreSection, FormatText("FILE_%d", n));
    if (!name.empty()) settings.ignored.push_back(name);
  }
  return settings;
}

void LoadUpdatesSettings() {
  std::optional<std::string> text = LoadSettingsText(fs::Resolve(kUpdatesIniPath));
  // When no text is loaded, the settings are empty but still count as loaded, so
  // GetUpdatesSettings does not read the file again.
  UpdatesSettings settings = text ? ParseUpdatesSettings(*text) : UpdatesSettings();
  // The file is read and parsed outside the lock; only the swap is guarded.
  std::lock_guard<std::mutex> lock(settings_mutex);
  settings_in_force = std::move(settings);
}

UpdatesSettings GetUpdatesSettings() {
  {
    std::lock_guard<std::mutex> lock(settings_mutex);
    if (settings_in_force) return *settings_in_force;
  }
  // The lock is released first because LoadUpdatesSettings takes it itself.
  LoadUpdatesSettings();
  std::lock_guard<std::mutex> lock(settings_mutex);
  return *settings_in_force;
}

bool SaveIgnoredUpdates(const std::vector<std::string>& ignored) {
  const std::string path = fs::Resolve(kUpdatesIniPath);
  std::string bytes;
  // A missing file starts from empty bytes, so the new section becomes the whole file; an existing
  // file that cannot be read stops the save before anything is written.
  if (fs::Exists(path) && !fs::ReadFile(path, bytes, kSettingsFileLimit)) {
    WriteLogF(0, "Can not read %s: ignore list not saved\n", path.c_str());
    return false;
  }
  fs::CreateDirectories(fs::Resolve("config"));
  if (!fs::SaveFile(path, WithIgnoreSection(bytes, ignored))) {
    WriteLogF(0, "Can not write %s: ignore list not saved\n", path.c_str());
    return false;
  }
  // Only the ignore list is replaced in memory; the rows stay as they were loaded.
  UpdatesSettings settings = GetUpdatesSettings();
  settings.ignored = ignored;
  std::lock_guard<std::mutex> lock(settings_mutex);
  settings_in_force = std::move(settings);
  return true;
}
