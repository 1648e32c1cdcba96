// Text scans of the marketplace answers: keys and values found by searching the received
// text (not by parsing it whole), every search bounded to the text or a span of it. String
// ends, value ends and escapes are the JSON helpers' own.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "foundation/json_helpers.h"

// Where `what` starts in text[from, end), npos when it is not wholly inside.
size_t FindBetween(const std::string& text, const std::string& what, size_t from, size_t end);

// Where the value of the member whose quoted name starts at `at` begins (after the name,
// blanks, the colon and blanks), inside text[at, end); npos when no colon follows the name.
size_t JsonMemberAt(const std::string& text, const std::string& key, size_t at, size_t end);

// Where the value of the member "key" starts (after the quoted key, blanks and the colon),
// searched in text[from, end); npos when there is none.
size_t JsonMemberValue(const std::string& text, const std::string& key, size_t from, size_t end);

// Walks text[from, end) with string contents skipped, calling `visit(at, object)` for each
// string (its opening quote at `at`) with `object` the start of the innermost object opened
// after `from` that holds it, npos when none is open or an array is innermost. Ends at the
// first closing bracket not opened after `from` (the end of the object or array `from` lies
// in) and returns one past it; returns npos when the walk ends otherwise (`visit` returned
// true, a string or the text ran past `end`).
size_t JsonWalkStrings(const std::string& text, size_t from, size_t end,
                       const std::function<bool(size_t at, size_t object)>& visit);

// The scalar at `pos` inside any number of array brackets: a string without its quotes
// (escapes resolved) or a bare word; nullopt when it is not complete before `end`.
std::optional<std::string> JsonScalarAt(const std::string& text, size_t pos, size_t end);

// The decimal number `text` begins with (blanks first allowed; "," between digits is a
// thousands separator); nullopt when it begins with none or it is not finite.
std::optional<double> LeadingNumber(const std::string& text);

// `text` cut to at most `capacity` characters (a fixed text field).
std::string CutField(const std::string& text, size_t capacity);
