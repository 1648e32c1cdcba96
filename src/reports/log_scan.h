// Bounded scanning of device-log text: every search has an end, and a value never reaches
// past its line or the text.
#pragma once

#include <cstdint>
#include <string>

// Position of `what` at or after `from` whose start lies before `limit` (npos for the whole
// text); npos when there is none.
size_t FindIn(const std::string& text, const std::string& what, size_t from = 0,
              size_t limit = std::string::npos);

// Position of the LF ending the line that holds `pos`, or the text's length.
size_t LineEnd(const std::string& text, size_t pos);

// The value of a labelled line whose label starts at `label_pos`: after the first ":" on the
// same line, one more character skipped, leading and trailing blanks dropped. False when the
// line has no colon after the label.
bool ValueAfterLabel(const std::string& text, size_t label_pos, std::string& value);

// `value` cut to a field of `width` characters including the terminator (width - 1 kept),
// every character kept as it is.
std::string KeepWidth(const std::string& value, size_t width);

// The n-th blank-separated word (from 0) of `line`; empty when there is none.
std::string WordAt(const std::string& line, int n);

// Leading and trailing blanks and tabs removed.
std::string TrimBlanks(const std::string& text);

// Numbers read as the C library's "%d", "%lld" and "%lf" would (leading blanks skipped, the
// longest valid prefix taken); 0 when the text does not start with one.
int ParseInt(const std::string& text);
int64_t ParseInt64(const std::string& text);
double ParseDouble(const std::string& text);
