// Which serial numbers name a device. Firmware without a programmed serial reports one of a
// few fixed texts, which many devices share; an earlier run of such a "serial" is no one's.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "chromebook/scripts.h"
#include "foundation/text_helpers.h"

bool IsRealSerial(const std::string& serial) {
  static constexpr std::array<const char*, 12> kPlaceholders = {
      "default string", "to be filled by o.e.m.", "system serial number", "not specified",
      "not applicable", "none",  "n/a", "na", "unknown", "serial number", "0123456789",
      "123456789"};
  std::string text = LowerCase(TrimWhiteSpace(serial));
  if (text.empty()) return false;
  if (std::find(kPlaceholders.begin(), kPlaceholders.end(), text) != kPlaceholders.end()) {
    return false;
  }
  bool any_alnum = std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
  bool one_character = text.find_first_not_of(text[0]) == std::string::npos;
  return any_alnum && !one_character;
}
