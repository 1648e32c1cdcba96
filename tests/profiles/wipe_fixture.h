// Wipe-method files as the maker stores them (scrambled, one unused last byte), written into
// the override folder of a fresh server.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_rotation.h"
#include "profile_fixture.h"

// One pass as TYPE and PATTERN_TYPE.
using PassTypes = std::pair<std::string, std::string>;

// The plain text of a method file with `passes` (PASSES their count).
inline std::string WipeText(const std::string& title, const std::vector<PassTypes>& passes) {
  std::string text = "[GENERAL]\r\nTITLE = \"" + title + "\"\r\nDESCRIPTION = \"about " + title +
                     "\"\r\nPASSES = " + std::to_string(passes.size()) + "\r\n";
  for (size_t n = 0; n < passes.size(); ++n) {
    text += "\r\n[PASS_" + std::to_string(n) + "]\r\nTYPE = \"" + passes[n].first + "\"\r\nPATTERN_TYPE = \"" +
            passes[n].second + "\"\r\n";
  }
  return text;
}

class WipeTest : public ProfileTest {
 protected:
  // Stores `plain` as "<override>wipe\<name>" the way the maker's tool writes it.
  void WriteWipe(const std::string& name, const std::string& plain) {
    WriteFile("MERVO_override/wipe/" + name, ScrambleBytes(plain + "\x1A"));
  }
  void WriteMethod(const std::string& name, const std::string& title, const std::vector<PassTypes>& passes) {
    WriteWipe(name, WipeText(title, passes));
  }
};

inline const std::vector<PassTypes> kWrites = {{"WRITE", "CONSTANT"}, {"VERIFY", "COMPARE_RANGE"}};
inline const std::vector<PassTypes> kVerifies = {{"VERIFY", "0"}};
inline const std::vector<PassTypes> kSecure = {{"SECURE_ERASE", "N/A"}, {"VERIFY", "COMPARE_RANGE"}};
