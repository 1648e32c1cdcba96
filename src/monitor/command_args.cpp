/*
 * Looks up command arguments by name, as text or as an int.
 */
#include "monitor/command_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

std::string ArgText(const CommandArgs& args, const std::string& name) {
  auto it = args.find(name);
  return it == args.end() ? std::string() : it->second;
}

int ArgInt(const CommandArgs& args, const std::string& name, int fallback) {
  const std::string text = ArgText(args, name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  // Trailing characters, out-of-range values and int overflow all give the fallback, as 12x and
  // 99999999999 do; strtol skips leading blanks, so " 5" gives 5.
  if (*end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX) return fallback;
  return static_cast<int>(value);
}
