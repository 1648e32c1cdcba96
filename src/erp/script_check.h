// The faults that keep a script line from running, found before it runs or without running.
#pragma once

#include <string>
#include <vector>

#include "erp/script_file.h"

struct ScriptFault {
  int line;  // LINE_nn
  std::string reason;
};

// What is wrong with line `index` of `lines` (unknown word, missing comma or quote, an IF
// without a "}" after it), or "" when it may run.
std::string ScriptLineFault(const std::vector<std::string>& lines, size_t index, bool database);
// COUNT above the lines the file has, or above 1,000; named at the first line not run.
std::vector<ScriptFault> ScriptCountFaults(const ScriptFile& file);
