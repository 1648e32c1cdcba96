/*
 * Masks secrets in two passes: first JSON members whose names look secret, then name=value pairs
 * and Bearer or Basic tokens. Each masked value becomes ****, and the text around it is copied
 * unchanged.
 */
#include "foundation/secret_mask.h"

#include <cctype>

#include "foundation/text_helpers.h"

namespace {

constexpr const char* kMask = "****";

// Substring match on the SetCase copy, so db_password hits pass; pw and key count only as whole
// names, so monkey is not secret.
bool IsSecretName(std::string name) {
  SetCase(name, 0);
  static const char* const kWords[] = {"pass", "pwd", "token", "secret", "apikey", "api_key",
                                       "api-key", "auth", "credential"};
  for (const char* word : kWords) {
    if (name.find(word) != std::string::npos) return true;
  }
  return name == "pw" || name == "key";
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// End of the JSON string that opens at `at` (one past its closing quote, or the text end).
size_t StringEnd(const std::string& text, size_t at) {
  size_t i = at + 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return std::min(i + 1, text.size());
}

std::string MaskJsonMembers(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      out += text[i++];
      continue;
    }
    size_t name_end = StringEnd(text, i);
    // Keeps a lone trailing quote from giving a negative length.
    std::string name = text.substr(i + 1, name_end - i >= 2 ? name_end - i - 2 : 0);
    out.append(text, i, name_end - i);
    i = name_end;
    size_t j = i;
    while (j < text.size() && IsSpace(text[j])) ++j;
    // A string not followed by a colon is a value or array item and is copied as it stands.
    if (j >= text.size() || text[j] != ':') continue;
    ++j;
    while (j < text.size() && IsSpace(text[j])) ++j;
    out.append(text, i, j - i);
    i = j;
    if (i >= text.size()) break;
    size_t value_end;
    if (text[i] == '"') {
      value_end = StringEnd(text, i);
      if (IsSecretName(name)) {
        out += '"';
        out += kMask;
        // The closing quote is written back only if the original string had one.
        if (value_end > i + 1 && text[value_end - 1] == '"') out += '"';
      } else {
        out.append(text, i, value_end - i);
      }
    } else if (text[i] == '{' || text[i] == '[') {
      continue;  // nested members are judged by their own names
    } else {
      // Scalars such as numbers or true run to the next comma, bracket or blank.
      value_end = i;
      while (value_end < text.size() && text[value_end] != ',' && text[value_end] != '}' &&
             text[value_end] != ']' && !IsSpace(text[value_end])) {
        ++value_end;
      }
      out += IsSecretName(name) ? std::string(kMask) : text.substr(i, value_end - i);
    }
    i = value_end;
  }
  return out;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

std::string MaskPairsAndSchemes(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // The name is taken from what out already holds, the name characters just before =.
    if (c == '=' && !out.empty()) {
      size_t start = out.size();
      while (start > 0 && IsNameChar(out[start - 1])) --start;
      std::string name = out.substr(start);
      out += c;
      ++i;
      if (!name.empty() && IsSecretName(name)) {
        size_t end = i;
        // Example: password=x y&a=1 becomes password=**** y&a=1; an empty value stays empty.
        while (end < text.size() && text[end] != '&' && text[end] != '"' && text[end] != '\'' && !IsSpace(text[end])) {
          ++end;
        }
        if (end > i) out += kMask;
        i = end;
      }
      continue;
    }
    bool masked = false;
    // Case-sensitive; the token runs to the next blank or quote.
    for (const char* scheme : {"Bearer ", "Basic "}) {
      std::string word(scheme);
      if (text.compare(i, word.size(), word) == 0) {
        out += word;
        i += word.size();
        size_t end = i;
        while (end < text.size() && !IsSpace(text[end]) && text[end] != '"' && text[end] != '\'') ++end;
        if (end > i) out += kMask;
        i = end;
        masked = true;
        break;
      }
    }
    if (masked) continue;
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

std::string MaskSecrets(const std::string& text) { return MaskPairsAndSchemes(MaskJsonMembers(text)); }
