// Reading values out of posted tool output. A post arrives as one line (curl -d@- drops line
// ends), so a value ends at a control character, at a stop text or at the next known label.
#pragma once

#include <string>
#include <vector>

// True when `what` occurs in `text`.
bool Has(const std::string& text, const char* what);

// Position of the first `label` that is followed by blanks or tabs and a ':' in [from, to);
// npos when none.
size_t FindLabel(const std::string& text, const std::string& label, size_t from = 0,
                 size_t to = std::string::npos);

// The colon value of `label`: after the colon, leading blanks skipped, up to a control
// character, a character of `stop_chars`, or the next of `next_labels` (each as FindLabel
// finds it), trailing blanks dropped, cut to `capacity` characters. Empty when absent.
std::string ColonValue(const std::string& text, const std::string& label, size_t capacity,
                       const std::vector<std::string>& next_labels = {},
                       const char* stop_chars = "", size_t from = 0,
                       size_t to = std::string::npos);

// The equals value of `key` (written with its "="): the text after it up to the next
// `stop_word` or tab (the device separates its environment variables with tabs), control
// characters dropped, blanks trimmed, cut to `capacity`.
std::string EqualsValue(const std::string& text, const std::string& key,
                        const std::string& stop_word, size_t capacity);

// The vpd value of "\"key\"=\"value\"": the quoted text after the quoted key.
std::string VpdValue(const std::string& text, const std::string& key, size_t capacity);

// `text` without control characters, blanks trimmed, cut to `capacity`.
std::string CleanValue(const std::string& text, size_t capacity);

// Minutes and seconds of the slot timer as "%02d:%02d".
std::string MinutesSeconds(int minutes, int seconds);
