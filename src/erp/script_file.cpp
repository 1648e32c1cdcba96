/*
 * Reads and writes the INI-like script file. ParseScriptFile scans the rows, tracks the current
 * "[...]" section, and keeps TYPE from [DATABASE] plus COUNT and the LINE_nn rows from
 * [SCRIPT_LINES]. It then takes the lines in order from LINE_00, so the result holds only the
 * unbroken run up to COUNT or 1,000. FormatScriptFile writes the same layout back, and the path
 * helpers build names under the scripts folder of the override folder, or a plain "scripts" folder
 * without one.
 */
#include "erp/script_file.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/fs.h"
#include "platform/state.h"

namespace {

// The key of a "KEY = value" row and the text between its first and last double quote
// (the bare value when it has no quotes).
bool SplitRow(const std::string& row, std::string& key, std::string& value) {
  size_t equals = row.find('=');
  if (equals == std::string::npos) return false;
  // Trims blanks before '='. The equals == 0 guard keeps equals - 1 from wrapping, and that case
  // is refused just below.
  size_t key_end = row.find_last_not_of(" \t", equals == 0 ? 0 : equals - 1);
  size_t key_start = row.find_first_not_of(" \t");
  // key_start > key_end happens when only blanks come before '='.
  if (key_end == std::string::npos || key_start > key_end || equals == 0) return false;
  key = row.substr(key_start, key_end - key_start + 1);
  size_t open = row.find('"', equals);
  size_t close = row.rfind('"');
  // The value runs from the first quote after '=' to the last quote of the row, so inner quotes
  // are kept: LINE_00 = "a "b" c" gives a "b" c. With a single quote, close equals open and the
  // bare text is taken instead.
  if (open != std::string::npos && close > open) {
    value = row.substr(open + 1, close - open - 1);
  } else {
    size_t start = row.find_first_not_of(" \t", equals + 1);
    size_t end = row.find_last_not_of(" \t");
    value = start == std::string::npos ? std::string() : row.substr(start, end - start + 1);
  }
  return true;
}

std::string LineKey(int index) {
  char key[16];
  // %02d pads to two digits but does not cap the width: 7 gives LINE_07 and 123 gives LINE_123.
  std::snprintf(key, sizeof key, "LINE_%02d", index);
  return key;
}

std::string Flatten(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string ScriptsFolder() {
  const std::string& override_folder = State().override_folder;
  return override_folder.empty() ? std::string("scripts") : override_folder + "\\scripts";
}

}  // namespace

std::string ScriptFileName(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".api" : name;
}

bool IsDatabaseScriptName(const std::string& name) { return name.find(".cfg") != std::string::npos; }

ScriptFile ParseScriptFile(const std::string& text) {
  ScriptFile file;
  std::string section;
  std::map<std::string, std::string> lines;
  size_t at = 0;
  // The <= lets a last row with no newline be read; after a final newline the loop runs once more
  // on an empty row, which is skipped.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(at, end - at);
    at = end + 1;
    // Strips a trailing CR so that both LF and CR LF files read the same.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    size_t first = row.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    if (row[first] == '[') {
      // A '[' with no ']' makes find return npos, and the section then becomes the rest of the
      // row.
      section = row.substr(first, row.find(']', first) - first + 1);
      continue;
    }
    std::string key, value;
    if (!SplitRow(row, key, value)) continue;
    if (section == "[DATABASE]" && key == "TYPE") {
      file.type = value;
    } else if (section == "[SCRIPT_LINES]" && key == "COUNT") {
      // atoi gives 0 for a COUNT that is not a number, and that keeps no lines.
      file.count = std::atoi(value.c_str());
    } else if (section == "[SCRIPT_LINES]" && key.rfind("LINE_", 0) == 0 && !lines.count(key)) {
      lines[key] = value;
    }
  }
  // With no COUNT, or a negative one, up to 1,000 lines are read.
  int wanted = file.count < 0 ? kMaxScriptLines : std::min(file.count, kMaxScriptLines);
  for (int i = 0; i < wanted; ++i) {
    auto found = lines.find(LineKey(i));
    // A gap ends the read: with LINE_00, LINE_01 and LINE_03 present, only two lines are kept.
    if (found == lines.end()) break;
    file.lines.push_back(found->second);
  }
  return file;
}

std::string FormatScriptFile(const ScriptFile& file) {
  std::string out = "[DATABASE]\r\n";
  // Any type other than "SQL" is written as "MYSQL".
  out += file.type == "SQL" ? "TYPE             = \"SQL\"\r\n" : "TYPE             = \"MYSQL\"\r\n";
  out += "\r\n[SCRIPT_LINES]\r\n";
  out += "COUNT             = " + std::to_string(file.lines.size()) + "\r\n";
  for (size_t i = 0; i < file.lines.size(); ++i) {
    out += LineKey(static_cast<int>(i)) + "           = \"" + Flatten(file.lines[i]) + "\"\r\n";
  }
  return out;
}

std::string ScriptPath(const std::string& name) {
  const std::string& override_folder = State().override_folder;
  // A name that holds the override folder anywhere is taken as a full path and returned unchanged.
  if (!override_folder.empty() && name.find(override_folder) != std::string::npos) return name;
  return ScriptsFolder() + "\\" + ScriptFileName(name);
}

std::vector<std::string> ListScripts(const std::string& extension) {
  std::vector<std::string> names;
  for (const std::string& name : fs::ListSorted(fs::Resolve(ScriptsFolder()))) {
    // The extension match ignores case, so both ".API" and ".api" are listed.
    if (fs::EndsWithIgnoreCase(name, extension)) names.push_back(name);
  }
  return names;
}
