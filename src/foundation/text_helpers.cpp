/*
 * Text helpers for the rest of the program. CopyCleanText cuts a text at line or tab ends and
 * trims it if asked. It then runs each character through a Judge built from the mode bits and
 * turns rejected characters into '_'. The other functions trim, change case, convert slashes,
 * decode hex digits, append UTF-8 and percent-encode.
 */
#include "foundation/text_helpers.h"

#include <cctype>
#include <cstring>

#include "foundation/date_text.h"
#include "platform/clock.h"

namespace {

// Reports whether c belongs to one of the punctuation classes set in bits. In rejecting mode, '?'
// never counts, and '@' also counts under the wild class.
bool InClass(unsigned bits, char c, bool rejecting) {
  switch (c) {
    case ' ':
      return bits & kCleanSpace;
    case '"':
    case '\'':
    case '~':
    case '`':
      return bits & kCleanQuotes;
    case '!':
    case ',':
    case '.':
    case ':':
    case ';':
    case '|':
      return bits & kCleanPunct;
    case '\\':
    case '/':
      return bits & kCleanSlashes;
    case '*':
    case '+':
      return bits & kCleanWild;
    case '?':
      return !rejecting && (bits & kCleanWild);
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
      return bits & kCleanBrackets;
    case '-':
    case '_':
      return bits & kCleanDash;
    case '&':
      return bits & kCleanAmpAt;
    case '@':
      return (bits & kCleanAmpAt) || (rejecting && (bits & kCleanWild));
    case '#':
    case '%':
      return bits & kCleanHashPct;
    default:
      return false;
  }
}

class Judge {
 public:
  // Builds one of three setups from the mode: keep everything (verbatim), a named preset chosen by
  // the low bits, or the alnum, hex, reject and class bits taken directly from the mode.
  explicit Judge(unsigned mode) {
    unsigned low = mode & 0x1FFF;
    // All bits of kCleanVerbatim must be set; a partial match falls through to the other cases.
    if ((mode & kCleanVerbatim) == kCleanVerbatim) {
      verbatim_ = true;
    } else if (mode & kCleanNamed) {
      if (low == 0x1001) {
        extra_reject_ = "<>&";
      } else if (low == 0x1002) {
        extra_reject_ = "?&";
      } else {
        alnum_ = true;
        class_bits_ = kCleanSpace | kCleanQuotes | kCleanPunct | kCleanSlashes | kCleanBrackets | kCleanDash;
        extra_reject_ = "?[]<>*";
      }
    } else {
      alnum_ = mode & kCleanAlnum;
      hex_ = mode & kCleanHex;
      rejecting_ = mode & kCleanReject;
      // The low nine bits are the class bits that InClass tests.
      class_bits_ = mode & 0x1FF;
    }
  }

  // Outside verbatim mode, control characters and bytes outside printable ASCII are always
  // rejected, and the preset's reject list is checked before anything else.
  bool Keep(char c) const {
    if (verbatim_) return true;
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
    if (!extra_reject_.empty() && extra_reject_.find(c) != std::string::npos) return false;
    // In alnum or hex mode, a character is kept if it matches the mode, or if it is in a set class
    // and the mode is not rejecting.
    if (alnum_ || hex_) {
      if (alnum_ && std::isalnum(u)) return true;
      // Accepting 'x' and 'X' lets a prefixed value such as "0x1F" pass whole.
      if (hex_ && (std::isxdigit(u) || c == 'x' || c == 'X')) return true;
      return !rejecting_ && InClass(class_bits_, c, false);
    }
    // Otherwise every printable character is kept except those in rejected classes; '_' is kept
    // only when the dash class is set.
    if (rejecting_ && InClass(class_bits_, c, true)) return false;
    if (c == '_') return class_bits_ & kCleanDash;
    return true;
  }

 private:
  bool verbatim_ = false;
  bool alnum_ = false;
  bool hex_ = false;
  bool rejecting_ = false;
  unsigned class_bits_ = 0;
  std::string extra_reject_;
};

// Control characters, space, non-ASCII bytes and the listed punctuation are all stripped from both
// ends by TrimText.
bool IsTrimmed(unsigned char c) {
  if (c <= ' ' || c > '~') return true;
  return std::strchr(".!\"$&',;=@^`|~", c) != nullptr;
}

}  // namespace

// `size` counts a terminator, as for a C buffer, so at most size - 1 characters are produced; size
// 4 keeps at most 3.
std::string CopyCleanText(const std::string& source, size_t size, unsigned mode) {
  if (size < 1) return {};
  size_t begin = 0;
  size_t end = source.size();
  if (mode & kCleanStopAtLine) {
    size_t stop = source.find_first_of("\r\n");
    if (stop != std::string::npos) end = stop;
  }
  if (mode & kCleanStopAtTab) {
    size_t stop = source.find('\t');
    if (stop != std::string::npos && stop < end) end = stop;
  }
  bool trim = mode & kCleanTrim;
  if (trim) {
    while (begin < end && source[begin] == ' ') ++begin;
    bool line_ends = mode & (kCleanStopAtLine | kCleanStopAtTab);
    // Trailing CR, LF and tab are stripped only when a line or tab stop is set; otherwise only
    // spaces are.
    while (end > begin && (source[end - 1] == ' ' ||
                           (line_ends && (source[end - 1] == '\r' || source[end - 1] == '\n' ||
                                          source[end - 1] == '\t')))) {
      --end;
    }
  }
  Judge judge(mode);
  std::string out;
  for (size_t i = begin; i < end && out.size() < size - 1; ++i) {
    if (judge.Keep(source[i])) {
      out += source[i];
    } else if (!out.empty()) {
      out += '_';
    }
  }
  if (trim) {
    while (!out.empty() && (out.back() == '_' || out.back() == ' ')) out.pop_back();
  }
  return out;
}

// `destination` must hold `size` bytes; the result is at most size - 1 long, so the terminator
// fits.
char* CopyCleanText(char* destination, const char* source, size_t size, unsigned mode) {
  if (destination == nullptr || source == nullptr || size < 1) return destination;
  std::string out = CopyCleanText(std::string(source), size, mode);
  std::memcpy(destination, out.data(), out.size());
  destination[out.size()] = '\0';
  return destination;
}

void TrimText(std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) --end;
  // If every character is trimmed, begin meets end and the text becomes empty.
  text = text.substr(begin, end - begin);
}

std::string TrimWhiteSpace(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  // begin was found, so find_last_not_of cannot return npos here.
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

std::string TrimmedText(const std::string& text) {
  std::string copy = text;
  TrimText(copy);
  return copy;
}

// Kind 1 makes every letter upper case, kind 2 capitalises only the first character, and any other
// kind makes everything lower case; "hELLO" with kind 2 becomes "Hello".
void SetCase(std::string& text, int kind) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool upper = kind == 1 || (kind == 2 && i == 0);
    text[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  }
}

std::string LowerCase(std::string text) {
  SetCase(text, 0);
  return text;
}

std::string YesNo(bool flag) { return flag ? "Yes" : "No"; }

void ToBackslashes(std::string& text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
}

void GetDateTimeText(std::string& time_text, std::string& date_text) {
  std::tm now = LocalTime(DateNow());
  time_text = TimeText(now);
  date_text = DateText(now);
}

// Returns -1 for any character that is not a hex digit, so callers can tell it apart from the
// digit 0.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Chooses 1 to 4 bytes by code size; U+00E9 gives 0xC3 0xA9 (0xE9 >> 6 = 3, 0xE9 & 0x3F = 0x29).
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Keeps only letters, digits and "-._~" and writes every other byte as %XX in upper-case hex, so a
// space becomes "%20" and each byte of a multibyte character is encoded separately.
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}
