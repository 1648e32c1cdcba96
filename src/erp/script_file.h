// Script files ("[DATABASE] TYPE", "[SCRIPT_LINES] COUNT, LINE_nn") as the editor writes them.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxScriptLines = 1000;

struct ScriptFile {
  std::string type = "MYSQL";  // "MYSQL" or "SQL"
  std::vector<std::string> lines;
  // COUNT as the file states it (-1 when it has none). Reading keeps LINE_00 onwards up to
  // COUNT (and 1,000), stopping at the first missing one, so a COUNT above `lines.size()`
  // names lines the file does not have.
  int count = -1;
};

// Both line ends are read. A line's text is everything between the first and the last double
// quote of its "LINE_nn = ..." row.
ScriptFile ParseScriptFile(const std::string& text);
// The editor's exact layout with CR LF line ends; COUNT is the number of lines. CR and LF
// inside a line become blanks so that the file always reads back.
std::string FormatScriptFile(const ScriptFile& file);
// A script's file name: a name without "." gets ".api".
std::string ScriptFileName(const std::string& name);
// Whether the named script is a database script (a ".cfg" file) rather than an HTTP one.
bool IsDatabaseScriptName(const std::string& name);
// "<override>/scripts/<name>" ("scripts/<name>" without an override folder); a name without
// "." gets ".api". A name that already holds the override folder is used as it is.
std::string ScriptPath(const std::string& name);
// The ".api" (or ".cfg") file names of the scripts folder, sorted ignoring case.
std::vector<std::string> ListScripts(const std::string& extension);
