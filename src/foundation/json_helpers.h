// JSON request bodies built as text with a few append operations, and values read back
// from answers by a text search (not a parser): the exact bytes scripts and the service
// flows rely on.
#pragma once

#include <cstddef>
#include <string>

// Scans of a JSON text inside the window text[from, end) (an `end` past the text stands for
// its end): none of them looks outside the window.

// One past the closing quote of the string whose opening quote is at `at`; npos when it is
// not closed before `end`.
size_t JsonStringEnd(const std::string& text, size_t at, size_t end);

// One past the value that starts at `at`: an object or array up to its matching bracket
// (brackets inside strings not counted), a string up to its closing quote, or a bare word
// (true, -12.5) up to a ',', '}', ']' or blank. npos when it is not closed before `end`.
size_t JsonValueEnd(const std::string& text, size_t at, size_t end);

// The string body text[from, end) with its escapes resolved: \" \\ \/ \b \f \n \r \t, and
// \uXXXX as UTF-8 (a surrogate pair as one character, a lone surrogate as U+FFFD). Any
// other escaped character stands for itself; a \u without four hex digits and a final lone
// backslash stay as written.
std::string JsonUnescape(const std::string& text, size_t from, size_t end);

// The buffer becomes "{".
void JSON_Open(std::string& buffer);

// Appends one member and its comma: "\"name\": \"value\"," when `quoted`; unquoted,
// "\"name\": value," when `number` is -1 (the value is raw JSON) and "\"name\": number,"
// otherwise. Names and quoted values are escaped as JSON requires.
void JSON_AddField(std::string& buffer, const std::string& name, const std::string& value, int number,
                   bool quoted);

// Appends "}" and turns each member comma that now stands before a "}" into a space:
// one member gives {"a": "1" }, two give {"a": "1","b": "2" }. Text inside strings is
// never touched.
void JSON_Close(std::string& buffer);

// Appends "\"name\": {" (just "{" for an empty name).
void JSON_OpenSet(std::string& buffer, const std::string& name);
// With `drop_comma`, first removes a trailing member comma (and the blanks after it); then
// appends "}".
void JSON_CloseSet(std::string& buffer, bool drop_comma);

// Reopens a script's body so a member can be added: an empty body becomes "{"; a body
// closed by JSON_Close loses that final "}" and gets ", ". Members added after a closed
// nested object therefore follow it rather than fall into it.
void JSON_PrepareAdd(std::string& body);

// Copies the value of member `name` (the whole text from its start when `name` is empty)
// into `out`: a string without its quotes and escapes, an object or array with its
// brackets, or a bare true, false, null or number. A value of capacity - 1 characters or
// more is logged as too long and not copied. The copy is cleaned with CopyCleanText mode
// 0x6C00. Returns 1 when a value was copied, 0 otherwise (`out` is then empty).
int JSON_GetValue(const std::string& text, const std::string& name, std::string& out, size_t capacity);
