#include "console/reporting_fields.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/fs.h"

std::vector<std::string> TemplateFiles(TemplateKind kind) {
  std::string folder, filter;
  FindTemplateFilePath({}, kind, folder, &filter);
  const std::string extension = filter.size() > 1 ? filter.substr(1) : std::string();
  std::vector<std::string> files;
  for (const std::string& name : fs::ListSorted(fs::Resolve(folder))) {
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

PanelField ChoiceField(const std::string& key, const std::string& label, const std::string& group,
                       std::vector<std::string> choices, const std::string& current, const std::string& tooltip) {
  int at = PositionOf(choices, current);
  if (at < 0 && !current.empty()) {
    choices.insert(choices.begin(), current);
    at = 0;
  }
  PanelField f = MakePanelField(key, label, group, FieldKind::kChoice, std::to_string(at), tooltip);
  f.choices = std::move(choices);
  return f;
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
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return MakePanelField(key, label, group, FieldKind::kNumber, text, tooltip);
}

bool ParseCount(const std::string& text, int limit, int& out) {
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

bool ParseNumber(const std::string& text, double low, double high, double& out) {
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
    if (c == '"' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string NextPictureVersion() {
  static const long long start =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  static std::atomic<long long> count{0};
  return std::to_string(start) + "-" + std::to_string(++count);
}
