// The texts a page sends with a monitor command, read by name.
#pragma once

#include <map>
#include <string>

using CommandArgs = std::map<std::string, std::string>;

// The argument's text, "" when absent.
std::string ArgText(const CommandArgs& args, const std::string& name);
// The argument as a whole decimal number; `fallback` when absent or not a number.
int ArgInt(const CommandArgs& args, const std::string& name, int fallback);
