/*
 * Converts between UTF-8 strings and UTF-16 SQLWCHAR strings. Decoding checks each UTF-8 sequence
 * and yields U+FFFD for anything malformed, overlong, beyond U+10FFFF or a surrogate. Code points
 * above U+FFFF become surrogate pairs on the way to ODBC and are joined again on the way back,
 * where an unpaired surrogate becomes U+FFFD.
 */
#include "database/odbc_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at text[i], advancing i past it.
char32_t NextCodePoint(const std::string& text, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // Lead bytes 0x80 to 0xC1 start no sequence. The mask keeps the lead's payload bits, 0x1F for a
  // two-byte form. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || lead >= 0xF5) return kReplacement;
  char32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // On a bad continuation byte, i stays on that byte, so it is read again as the next lead.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kReplacement;
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return kReplacement;
  return code;
}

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

}  // namespace

OdbcText ToOdbcText(const std::string& utf8) {
  OdbcText wide;
  wide.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t code = NextCodePoint(utf8, i);
    if (code >= 0x10000) {
      code -= 0x10000;
      // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
      wide += static_cast<SQLWCHAR>(0xD800 | (code >> 10));
      wide += static_cast<SQLWCHAR>(0xDC00 | (code & 0x3FF));
    } else {
      wide += static_cast<SQLWCHAR>(code);
    }
  }
  return wide;
}

std::string FromOdbcText(const SQLWCHAR* text, size_t length) {
  std::string utf8;
  utf8.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (code >= 0xD800 && code < 0xE000) {
      code = kReplacement;
    }
    AppendUtf8(utf8, code);
  }
  return utf8;
}
