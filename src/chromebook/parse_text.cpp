/*
 * Helpers for slicing values out of one-line tool posts. FindLabel accepts a label only where
 * blanks and a colon follow it. ColonValue, EqualsValue and VpdValue each work out where a value
 * starts and ends, then hand the slice to CleanValue. CleanValue drops control characters, trims
 * blanks and caps the length. No state is shared between the calls.
 */
#include "chromebook/parse_text.h"

#include <algorithm>

#include "foundation/log.h"
#include "reports/log_scan.h"

namespace {

// Bytes 0x00 to 0x1F and DEL count as control characters. Bytes from 0x80 up, as in UTF-8 text,
// are kept because the char is compared as unsigned.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

}  // namespace

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Only hits that start before `to` are accepted, though the blank-and-colon check may read past
// `to`. For example, "Sector Size" inside "Sector Sizes:" is rejected, because 's' follows it.
size_t FindLabel(const std::string& text, const std::string& label, size_t from, size_t to) {
  size_t end = std::min(to, text.size());
  for (size_t at = text.find(label, from); at != std::string::npos && at < end;
       at = text.find(label, at + 1)) {
    size_t p = at + label.size();
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && text[p] == ':') return at;
  }
  return std::string::npos;
}

std::string ColonValue(const std::string& text, const std::string& label, size_t capacity,
                       const std::vector<std::string>& next_labels, const char* stop_chars,
                       size_t from, size_t to) {
  size_t at = FindLabel(text, label, from, to);
  if (at == std::string::npos) return std::string();
  size_t start = text.find(':', at + label.size()) + 1;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  size_t end = start;
  size_t limit = std::min(to, text.size());
  while (end < limit && !IsControl(text[end]) &&
         std::string(stop_chars).find(text[end]) == std::string::npos) {
    ++end;
  }
  // Each label is searched only before the current end, which shrinks with every hit. The value
  // therefore ends at the earliest next label found.
  for (const std::string& next : next_labels) {
    size_t n = FindLabel(text, next, start, end);
    if (n != std::string::npos) end = n;
  }
  return CleanValue(text.substr(start, end - start), capacity);
}

std::string EqualsValue(const std::string& text, const std::string& key,
                        const std::string& stop_word, size_t capacity) {
  size_t at = text.find(key);
  if (at == std::string::npos) return std::string();
  size_t start = at + key.size();
  // When neither the stop word nor a tab follows, the min of two npos is npos, and the value runs
  // to the end. For example, "CHROMEOS_RELEASE_NAME=Chrome OS\tCHROMEOS_..." gives "Chrome OS".
  size_t end = std::min(text.find(stop_word, start), text.find('\t', start));
  if (end == std::string::npos) end = text.size();
  return CleanValue(text.substr(start, end - start), capacity);
}

std::string VpdValue(const std::string& text, const std::string& key, size_t capacity) {
  std::string quoted = "\"" + key + "\"=\"";
  size_t at = text.find(quoted);
  if (at == std::string::npos) return std::string();
  size_t start = at + quoted.size();
  size_t end = text.find('"', start);
  if (end == std::string::npos) end = text.size();
  return CleanValue(text.substr(start, end - start), capacity);
}

std::string CleanValue(const std::string& text, size_t capacity) {
  std::string out;
  for (char c : text) {
    if (!IsControl(c)) out += c;
  }
  out = TrimBlanks(out);
  if (out.size() > capacity) out.resize(capacity);
  return out;
}

std::string MinutesSeconds(int minutes, int seconds) {
  return FormatText("%02d:%02d", minutes, seconds);
}
