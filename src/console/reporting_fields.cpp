/*
 * Helpers shared by the reporting panel forms: listing the template files of a kind, building
 * choice, button and number fields, mapping a chosen index back to a name, and strictly parsing
 * the text values pages send. ChoiceField and ChosenEntry both build their entries through
 * ChoiceEntries. An index the page returns therefore names the entry shown at that index, as long
 * as the file list has not changed in between. NextPictureVersion gives a different string on each
 * call within one process.
 */
#include "console/reporting_fields.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/fs.h"

std::vector<std::string> TemplateFiles(TemplateKind kind) {
  std::string folder, filter;
  // The filter with its first character dropped is taken as the extension: a filter of "*.tpl"
  // gives ".tpl".
  FindTemplateFilePath({}, kind, folder, &filter);
  const std::string extension = filter.size() > 1 ? filter.substr(1) : std::string();
  std::vector<std::string> files;
  for (const std::string& name : fs::ListSorted(fs::Resolve(folder))) {
    // Names no longer than the extension, such as a bare ".tpl", are skipped. The extension is
    // compared ignoring case, and directories are left out.
    if (name.size() <= extension.size()) continue;
    if (!fs::EqualsIgnoreCase(name.substr(name.size() - extension.size()), extension)) continue;
    if (fs::IsDirectory(fs::Resolve(folder + "/" + name))) continue;
    files.push_back(name);
  }
  return files;
}

int PositionOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> ChoiceEntries(std::vector<std::string> names, const std::string& current,
                                       const std::string& placeholder) {
  // A current name missing from the list is put in front so it stays shown, and the placeholder
  // always takes index 0. For example {"a","b"} with current "c" gives {placeholder,"c","a","b"}.
  if (!current.empty() && PositionOf(names, current) < 0) names.insert(names.begin(), current);
  names.insert(names.begin(), placeholder);
  return names;
}

PanelField ChoiceField(const std::string& key, const std::string& label, const std::string& group,
                       const std::vector<std::string>& names, const std::string& current,
                       const std::string& placeholder, const std::string& tooltip) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kChoice, {}, tooltip);
  f.choices = ChoiceEntries(names, current, placeholder);
  // With nothing current the value is "0", the placeholder; otherwise it is the current name's
  // index, "1" for "c" above.
  f.value = current.empty() ? "0" : std::to_string(PositionOf(f.choices, current));
  return f;
}

PanelField IndexChoiceField(const std::string& key, const std::string& label, const std::string& group,
                            const std::vector<std::string>& entries, int chosen, const std::string& tooltip,
                            bool enabled) {
  // The index is used as given: no placeholder is added and it is not range-checked.
  PanelField f = MakePanelField(key, label, group, FieldKind::kChoice, std::to_string(chosen), tooltip);
  f.choices = entries;
  f.enabled = enabled;
  return f;
}

bool ChosenEntry(const std::vector<std::string>& names, const std::string& current, const std::string& placeholder,
                 const std::string& value, std::string& chosen) {
  const std::vector<std::string> entries = ChoiceEntries(names, current, placeholder);
  int at = -1;
  // The index must lie within the rebuilt entries, and index 0 gives "", meaning none.
  if (!ParseCount(value, static_cast<int>(entries.size()) - 1, at)) return false;
  chosen = at == 0 ? std::string() : entries[at];
  return true;
}

bool PlainFileName(const std::string& name) {
  // Refuses empty names, "." and "..", any slash or backslash, and quotes or control characters.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         QuotableText(name);
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  const size_t dot = name.rfind('.');
  // Whatever follows the last dot is replaced: "old.txt" gives "old.tpl", "a.b.c" gives "a.b.tpl",
  // and a name without a dot just gets the extension appended.
  return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

PanelField ButtonField(const std::string& key, const std::string& label, const std::string& group,
                       const std::string& tooltip, bool enabled) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kButton, {}, tooltip);
  f.enabled = enabled;
  return f;
}

PanelField NumberField(const std::string& key, const std::string& label, const std::string& group, double value,
                       int decimals, const std::string& tooltip) {
  char text[64];
  // `decimals` digits after the point: 2.5 with 1 gives "2.5".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return MakePanelField(key, label, group, FieldKind::kNumber, text, tooltip);
}

bool ParseCount(const std::string& text, int limit, int& out) {
  // At most six digits and no sign, so the value fits an int. A negative limit, as when a count of
  // 0 gives -1, refuses every text.
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return false;
  out = value;
  return true;
}

bool ParseSwitch(const std::string& value, int& out) {
  if (value != "0" && value != "1") return false;
  out = value == "1" ? 1 : 0;
  return true;
}

bool ParseNumber(const std::string& text, double low, double high, double& out) {
  // Only digits and dots pass, so signs, exponents and spaces are refused. strtod must use the
  // whole text, so "1.2.3" and "." both fail.
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(value >= low && value <= high)) return false;
  out = value;
  return true;
}

bool QuotableText(const std::string& text) {
  for (unsigned char c : text) {
    // Bytes of 0x80 and above pass, since c is unsigned.
    if (c == '"' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string NextPictureVersion() {
  // The start time is taken on the first call and the count rises atomically, so calls give
  // "start-1", "start-2", and so on, and a new process begins with another start.
  static const long long start =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  static std::atomic<long long> count{0};
  return std::to_string(start) + "-" + std::to_string(++count);
}
