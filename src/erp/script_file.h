// Script files ("[DATABASE] TYPE", "[SCRIPT_LINES] COUNT, LINE_nn") as the editor writes them.
#pragma once

#include <string>
#include <vector>

struct ScriptFile {
  std::string type = "MYSQL";  // "MYSQL" or "SQL"
  std::vector<std::string> lines;
};

ScriptFile ParseScriptFile(const std::string& text);
std::string FormatScriptFile(const ScriptFile& file);
// "<override>/scripts/<name>" ("scripts/<name>" without an override folder); a name without
// "." gets ".api".
std::string ScriptPath(const std::string& name);
// The ".api" (or ".cfg") file names of the scripts folder, sorted ignoring case.
std::vector<std::string> ListScripts(const std::string& extension);
