// "Config/MethodMap.ini" of the override folder: the ERP's or database's erasure-method
// names and the wipe methods they stand for. The clients read it; the server only edits it.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxMethodMapEntries = 32;

struct MethodMapEntry {
  std::string name;    // 64
  std::string method;  // 128
};

std::vector<MethodMapEntry> ParseMethodMap(const std::string& text);
// The file's bytes (CR LF).
std::string FormatMethodMap(const std::vector<MethodMapEntry>& entries);
// The map of the window's lines "name = method": split at the first "=", both sides
// trimmed; a line without "=" gives an empty entry; at most 32.
std::vector<MethodMapEntry> MethodMapFromLines(const std::vector<std::string>& lines);
std::string MethodMapPath();
std::vector<MethodMapEntry> LoadMethodMap();
bool SaveMethodMap(const std::vector<MethodMapEntry>& entries);
