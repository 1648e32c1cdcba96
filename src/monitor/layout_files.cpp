/*
 * Maps layout names to files in the mode's Layouts folder, and reads and writes the layout files
 * and the mode's layout.ini. LayoutFilePath keeps an operator's name to one file inside the
 * folder. ReadLayoutFile and SaveLayout wrap ParseLayout and FormatLayout with logging.
 * LoadLayoutINI first moves an older layout.ini into place and then reads the settings.
 */
#include "monitor/layout_files.h"

#include <cstdio>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

bool HasCfgExtension(const std::string& name) {
  // Case-insensitive, so x.CFG and x.Cfg both count, and a bare .cfg does too.
  return name.size() >= 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".cfg");
}

std::string SettingsPath(int mode) { return LayoutFolder(mode) + "\\layout.ini"; }

void MigrateOldSettings(int mode) {
  const std::string old_path = "layout.ini";
  // Moves only when the old file exists and the mode has none yet, so an existing settings file is
  // never overwritten.
  if (!fs::Exists(fs::Resolve(old_path)) || fs::Exists(fs::Resolve(SettingsPath(mode)))) return;
  std::string bytes;
  if (!fs::ReadFile(old_path, bytes)) return;
  fs::CreateDirectories(LayoutFolder(mode));
  if (!fs::SaveFile(SettingsPath(mode), bytes)) {
    WriteLogF(1, "Unable to move %s to %s\n", old_path.c_str(), SettingsPath(mode).c_str());
    return;
  }
  // The old file is removed only after the copy was saved, so a failed move leaves it in place.
  std::remove(fs::Resolve(old_path).c_str());
}

}  // namespace

std::string LayoutFolder(int mode) { return mode == 1 ? "Layouts\\Chromebook" : "Layouts"; }

std::optional<std::string> LayoutFilePath(int mode, const std::string& name) {
  // Separators are refused so the name stays one path component; a name that resolves to the
  // folder itself is refused below too.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
    return std::nullopt;
  }
  // shop becomes shop.cfg, while shop.CFG stays as given.
  const std::string file = HasCfgExtension(name) ? name : name + ".cfg";
  std::optional<std::string> path = fs::ResolveUnder(LayoutFolder(mode), file);
  if (!path || *path == fs::Resolve(LayoutFolder(mode))) return std::nullopt;
  return path;
}

std::vector<std::string> ListLayouts(int mode) {
  std::vector<std::string> names;
  for (const std::string& name : fs::ListSorted(fs::Resolve(LayoutFolder(mode)))) {
    if (HasCfgExtension(name)) names.push_back(name);
  }
  return names;
}

std::optional<Layout> ReadLayoutFile(const std::string& path) {
  std::string text;
  if (!fs::ReadText(path, text)) return std::nullopt;
  std::vector<std::string> notes;
  Layout layout = ParseLayout(text, &notes);
  // Each parse note is logged with the file's path in front.
  for (const std::string& note : notes) WriteLog(path + ": " + note, 1);
  return layout;
}

bool SaveLayout(const std::string& path, const Layout& layout) {
  const size_t slash = path.find_last_of("/\\");
  // Creates the parent folder, taken from the last separator, before writing.
  if (slash != std::string::npos) fs::CreateDirectories(path.substr(0, slash));
  if (fs::SaveText(path, FormatLayout(layout))) return true;
  WriteLogF(1, "Unable to save layout %s\n", path.c_str());
  return false;
}

std::string FormatLayoutSettings(const LayoutSettings& s) {
  return "[SETTINGS]\n" + FormatText("TOP      = %d \n", s.top) + FormatText("LEFT     = %d \n", s.left) +
         FormatText("HEIGHT   = %d \n", s.height) + FormatText("WIDTH    = %d \n", s.width) +
         FormatText("CLHEIGHT = %d \n", s.client_height) + FormatText("CLWIDTH  = %d \n", s.client_width) +
         "LAYOUT   = \"" + IniSafeString(s.layout) + "\" \n";
}

LayoutSettings LoadLayoutINI(int mode) {
  MigrateOldSettings(mode);
  LayoutSettings s;
  std::optional<std::string> text = LoadSettingsText(SettingsPath(mode));
  if (!text) return s;
  int32_t v = 0;
  // Keys are found as text: "\nWIDTH" is never the end of "CLWIDTH".
  const std::pair<const char*, int*> numbers[] = {{"TOP", &s.top},
                                                  {"LEFT", &s.left},
                                                  {"\nHEIGHT", &s.height},
                                                  {"\nWIDTH", &s.width},
                                                  {"CLHEIGHT", &s.client_height},
                                                  {"CLWIDTH", &s.client_width}};
  for (const auto& [key, field] : numbers) {
    // A field changes only when its key was read; otherwise it keeps its zero default.
    if (GetIniValue(*text, "[SETTINGS]", key, v) == 1) *field = v;
  }
  GetIniValue(*text, "[SETTINGS]", "LAYOUT", s.layout);
  return s;
}

bool SaveLayoutINI(int mode, const LayoutSettings& settings) {
  fs::CreateDirectories(LayoutFolder(mode));
  if (fs::SaveText(SettingsPath(mode), FormatLayoutSettings(settings))) return true;
  WriteLogF(1, "Unable to save %s\n", SettingsPath(mode).c_str());
  return false;
}
