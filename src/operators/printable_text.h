// Texts from files or clients made safe for one log line.
#pragma once

#include <string>

// `text` with each control byte written as "\xNN" and each backslash doubled, so a stored
// name can neither end a log line nor forge the next one.
std::string PrintableText(const std::string& text);
