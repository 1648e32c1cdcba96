// What the server reads out of, and fills into, the statements clients send: the fetched
// columns and row number of a look-up, the row id put in place of the placeholder, and one
// value of an INSERT's value list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Position of `word` in `text` ignoring case (the last one when `last`), npos when absent.
size_t FindIgnoringCase(const std::string& text, const std::string& word, bool last = false);
// Commas before " FROM", plus one.
int LookupColumnCount(const std::string& sql);
// The number after "SELECT TOP" or the last "LIMIT" (1 to 1000); 1 when neither holds one.
int LookupRowNumber(const std::string& sql);

// A row id the server may write into a statement: letters, digits, "-", "_", "." only. A row
// id comes from a look-up the client wrote, so anything else is refused rather than pasted.
bool IsPlainRowId(const std::string& row_id);
// Every "XXXXX_YYYYY_ZZZZZ" replaced by the row id: as it is where the statement already
// quotes the placeholder, else as '<id>'.
std::string FillRowIdPlaceholder(const std::string& sql, const std::string& row_id);
// The system update completed the older way: from its last "recid =" on, "recid = '<id>'".
// Nothing when the statement holds no "recid =".
std::optional<std::string> CompleteSystemUpdate(const std::string& sql, const std::string& row_id);

// The position of `column` (quotes and brackets ignored, case ignored) in an INSERT's column
// list; nothing when it is not there.
std::optional<size_t> InsertColumnPosition(const std::string& insert, const std::string& column);
// The value at `position` of an INSERT's VALUES list, read honouring quoted strings (quotes
// doubled inside; with `backslash_escapes`, MySQL's backslash escapes too); a quoted value
// without its quotes. Nothing when the list has no such position.
std::optional<std::string> InsertValueAt(const std::string& insert, size_t position, bool backslash_escapes);
