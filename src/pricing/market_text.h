// Text scans of the marketplace answers: keys and values found by searching the received
// text (not by parsing it whole), every search bounded to the text or a span of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Where `what` starts in text[from, end), npos when it is not wholly inside.
size_t FindBetween(const std::string& text, const std::string& what, size_t from, size_t end);

// One past the JSON value that starts at `pos` (an object or array with its brackets
// matched outside strings, a string, or a bare word); npos when it is not closed before `end`.
size_t JsonValueEnd(const std::string& text, size_t pos, size_t end);

// Where the value of the member "key" starts (after the quoted key, blanks and the colon),
// searched in text[from, end); npos when there is none.
size_t JsonMemberValue(const std::string& text, const std::string& key, size_t from, size_t end);

// The scalar at `pos` inside any number of array brackets: a string without its quotes
// (escapes resolved) or a bare word; nullopt when it is not complete before `end`.
std::optional<std::string> JsonScalarAt(const std::string& text, size_t pos, size_t end);

// The decimal number `text` begins with (blanks first allowed; "," between digits is a
// thousands separator); nullopt when it begins with none or it is not finite.
std::optional<double> LeadingNumber(const std::string& text);

// `text` cut to at most `capacity` characters (a fixed text field).
std::string CutField(const std::string& text, size_t capacity);
