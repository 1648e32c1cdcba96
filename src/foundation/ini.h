// The settings dialect: "[SECTION]" headers and "KEY = value" lines, looked up by plain
// text search in the whole loaded text (keys match as substrings, first match wins).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Value type codes of a lookup.
enum IniType {
  kIniString = 0,  // between double quotes, spaces trimmed
  kIniInt = 1,     // "%d"
  kIniUInt = 2,    // "%lu" (32 bits)
  kIniHex = 3,     // "%X"
  kIniHexL = 4,    // "%lX"
  kIniHex64 = 5,   // first word, 64-bit hexadecimal rule
  kIniDouble = 6,  // "%lf"
  kIniInt64 = 7,   // first word, 64-bit decimal rule
};

// Capacity of a string value where its owner states none (a 260-character field).
constexpr size_t kIniStringCapacity = 259;

// Most bytes a settings file may hold; a larger one is refused unread.
constexpr size_t kSettingsFileLimit = 16u << 20;

// Reads a whole settings file, CR LF read as LF. Nothing for a missing, unreadable or
// empty file, one that is no regular file, or one of more than `limit` bytes (the caller
// keeps its defaults).
std::optional<std::string> LoadSettingsText(const std::string& path, size_t limit = kSettingsFileLimit);

// Looks `key` up in `section` (a substring such as "[GENERAL]"; empty: the whole text) and
// stores its value. Returns 1 when the key and its "=" were found, even if a number did not
// scan (the destination then stays unchanged); 0 when not found, or for a type code that
// does not fit the destination. Strings are cut to `capacity` characters.
int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                std::string& value, size_t capacity = kIniStringCapacity);
int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                int32_t& value, int type = kIniInt);
int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                uint32_t& value, int type = kIniUInt);
int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                int64_t& value, int type = kIniInt64);
int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                double& value, int type = kIniDouble);

// The same lookups without a section: the first occurrence of `key` anywhere in the text.
int GetIniValueAnywhere(const std::string& text, const std::string& key, std::string& value,
                        size_t capacity = kIniStringCapacity);
int GetIniValueAnywhere(const std::string& text, const std::string& key, int32_t& value,
                        int type = kIniInt);
int GetIniValueAnywhere(const std::string& text, const std::string& key, uint32_t& value,
                        int type = kIniUInt);
int GetIniValueAnywhere(const std::string& text, const std::string& key, int64_t& value,
                        int type = kIniInt64);
int GetIniValueAnywhere(const std::string& text, const std::string& key, double& value,
                        int type = kIniDouble);

// The 64-bit word rules of type codes 7 and 5, for one white-space-free word.
int64_t ParseIniInt64Word(const std::string& word);
int64_t ParseIniHex64Word(const std::string& word);

// A string value made safe to write between double quotes: `"` becomes `'`, CR, LF and TAB
// become spaces, so the saved file always reads back.
std::string IniSafeString(const std::string& value);
