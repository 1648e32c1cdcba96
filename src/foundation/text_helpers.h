// The text helpers that client data passes through on its way into file names, database
// fields, XML and logs: the one cleaner with its mode bits, trimming, case and the local
// date and time texts.
#pragma once

#include <cstddef>
#include <string>

// CopyCleanText mode bits.
enum CleanMode : unsigned {
  kCleanSpace = 0x001,        // class: space
  kCleanQuotes = 0x002,       // class: " ' ~ `
  kCleanPunct = 0x004,        // class: ! , . : ; |
  kCleanSlashes = 0x008,      // class: \ /
  kCleanWild = 0x010,         // class: * + ?   (in reject mode: * @ +)
  kCleanBrackets = 0x020,     // class: ( ) < > [ ] { }
  kCleanDash = 0x040,         // class: - _
  kCleanAmpAt = 0x080,        // class: & @
  kCleanHashPct = 0x100,      // class: # %
  kCleanReject = 0x200,       // the class bits name characters to reject instead
  kCleanHex = 0x400,          // keep 0-9 A-F a-f x X (plus classes)
  kCleanAlnum = 0x800,        // keep letters and digits (plus classes)
  kCleanVerbatim = 0x0C00,    // both: keep every character
  kCleanNamed = 0x1000,       // named filters: 0x1000 file name, 0x1001 XML, 0x1002 query
  kCleanTrim = 0x2000,        // skip leading spaces, drop trailing spaces and '_'
  kCleanStopAtLine = 0x4000,  // stop at the first CR or LF
  kCleanStopAtTab = 0x8000,   // stop at the first tab
};

// Copies at most `size` - 1 characters of `source`, judging each as kept or rejected by
// `mode`: rejected characters before the first kept one are dropped, later ones become '_'.
// A size below 1 gives "".
std::string CopyCleanText(const std::string& source, size_t size, unsigned mode);
// The same into a fixed field of `size` bytes, always terminated. A null destination or
// source, or a size below 1, copies nothing. Returns `destination`.
char* CopyCleanText(char* destination, const char* source, size_t size, unsigned mode);

// Removes from both ends spaces, '.', control characters, bytes above '~' and
// ! " $ & ' , ; = @ ^ ` | ~.
void TrimText(std::string& text);
std::string TrimmedText(const std::string& text);
// `text` without the spaces, tabs, CRs and LFs at both ends (nothing else is removed).
std::string TrimWhiteSpace(const std::string& text);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// kind 0 lower case, 1 upper case, 2 first character upper and the rest lower (ASCII).
void SetCase(std::string& text, int kind);
// `text` in lower case (SetCase kind 0).
std::string LowerCase(std::string text);

// Appends the UTF-8 bytes of one code point (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

// "Yes" or "No", as reports and labels print a flag.
std::string YesNo(bool flag);

// RFC 3986 percent-encoding, upper-case %XX, unreserved characters (A-Z a-z 0-9 - . _ ~) kept.
std::string PercentEncode(const std::string& text);

// Every '/' becomes '\'.
void ToBackslashes(std::string& text);

// The local time now as "HH:MM:SS" and the local date as "MM/DD/YYYY".
void GetDateTimeText(std::string& time_text, std::string& date_text);
