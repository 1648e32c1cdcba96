// The method-map mode of the settings window as data: the map's lines "name = method" as
// the list shows them, the chosen line and the two entry fields.
#pragma once

#include <string>
#include <vector>

#include "erp/method_map.h"

struct MethodMapForm {
  std::vector<std::string> lines;
  int chosen = -1;  // the selected line, -1 for none
  std::string name, method;
};

// The lines of a map as read from MethodMap.ini.
std::vector<std::string> MethodMapLines(const std::vector<MethodMapEntry>& entries);
// Puts "name = method" of the entry fields before the chosen line, or at the end when none is
// chosen; the entry name is emptied for the next pair. The list may grow past the 32 lines
// the file keeps. The text of a refusal (an entry field empty), or "".
std::string AddMethodMapLine(MethodMapForm& form);
// Removes the chosen line; false when none is chosen.
bool DeleteMethodMapLine(MethodMapForm& form);
