/*
 * Edits the method map as text lines: entries become "name = method" lines, and the chosen index
 * is kept on the same line when one is inserted above it, or cleared when the chosen line is
 * deleted.
 */
#include "console/method_map_form.h"

#include "foundation/log.h"

std::vector<std::string> MethodMapLines(const std::vector<MethodMapEntry>& entries) {
  std::vector<std::string> lines;
  for (const MethodMapEntry& e : entries) lines.push_back(FormatText("%s = %s", e.name.c_str(), e.method.c_str()));
  return lines;
}

std::string AddMethodMapLine(MethodMapForm& form) {
  if (form.name.empty() || form.method.empty()) {
    return "Enter the ERP or database method name and the ZPX method it stands for.";
  }
  const std::string line = FormatText("%s = %s", form.name.c_str(), form.method.c_str());
  const bool before = form.chosen >= 0 && form.chosen < static_cast<int>(form.lines.size());
  // For example, with lines [a, b] and chosen 1, the new line goes in at index 1 and chosen
  // becomes 2, still pointing at b.
  form.lines.insert(before ? form.lines.begin() + form.chosen : form.lines.end(), line);
  if (before) ++form.chosen;
  // Only the name is emptied; the method stays for the next pair.
  form.name.clear();
  return {};
}

bool DeleteMethodMapLine(MethodMapForm& form) {
  if (form.chosen < 0 || form.chosen >= static_cast<int>(form.lines.size())) return false;
  form.lines.erase(form.lines.begin() + form.chosen);
  // The selection is cleared rather than moved to a neighbouring line.
  form.chosen = -1;
  return true;
}
