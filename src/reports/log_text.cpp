/*
 * Turns raw log bytes into the text-mode view that readers and hashes use, and appends LF text to
 * a log as CR LF; an ".elog" path is refused for appending but reported as success.
 */
#include "reports/log_text.h"

#include <cstdio>

#include "platform/fs.h"

std::string LogTextFromBytes(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == kLogEndOfFileByte) break;
    // A CR is dropped only when an LF follows it, so "a\r\nb" becomes "a\nb" while a CR at the
    // very end stays.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += c == '\0' ? ' ' : c;
  }
  return text;
}

bool ReadLogText(const std::string& path, std::string& text) {
  std::string bytes;
  if (path.empty() || !fs::ReadFile(fs::Resolve(path), bytes)) return false;
  text = LogTextFromBytes(bytes);
  return true;
}

bool IsElogPath(const std::string& path) { return path.find(".elog") != std::string::npos; }

int AppendLogText(const std::string& path, const std::string& text) {
  if (path.empty()) return 0;
  if (IsElogPath(path)) return 1;
  std::FILE* f = std::fopen(fs::Resolve(path).c_str(), "ab");
  if (f == nullptr) return 0;
  std::string bytes = fs::ToCrLf(text);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}
