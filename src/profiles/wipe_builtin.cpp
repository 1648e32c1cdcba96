/*
 * Builds the six built-in wipe methods from short pass descriptions. Method copies each PassText
 * into a WipePass, derives its marks through MarkWipePass and then the method's marks through
 * MarkWipeMethod, so built-in entries carry the same derived flags as methods parsed from files.
 * BuiltInWipeMethods returns them in a fixed order for OrderWipeMethods to append.
 */
#include "profiles/wipe_builtin.h"

#include <initializer_list>

namespace {

// The three texts of one pass; the pass's range, points and percent stay at their zero defaults.
struct PassText {
  const char* type;
  const char* pattern_type;
  const char* pattern_value;
};

constexpr PassText kZeros = {"WRITE", "CONSTANT", "00"};
constexpr PassText kOnes = {"WRITE", "CONSTANT", "FF"};
constexpr PassText kRandom = {"WRITE", "RANDOM", "N/A"};
constexpr PassText kCompare = {"VERIFY", "COMPARE_RANGE", "N/A"};

constexpr const char* kStandardAddress =
    "https://nvlpubs.nist.gov/nistpubs/SpecialPublications/NIST.SP.800-88r1.pdf";

const std::string kSwitchReset =
    " This method deletes the switch-specific configuration files and performs a full "
    "manufacturer's reset that restores the switch's factory default settings.";

WipeMethod Method(const char* title, std::initializer_list<PassText> passes, std::string description = {}) {
  WipeMethod method;
  method.title = title;
  method.description = std::move(description);
  for (const PassText& text : passes) {
    WipePass pass;
    pass.type = text.type;
    pass.pattern_type = text.pattern_type;
    pass.pattern_value = text.pattern_value;
    // Every built-in pass is marked hashlog-only.
    pass.hashlog_only = 1;
    // Must run after type and pattern type are set, since write_kind, verify and constant are
    // derived from them.
    MarkWipePass(pass);
    method.passes.push_back(std::move(pass));
  }
  // E.g. "Clear (1x)" has a writing zeros pass, so erasing is true and verify_only false; no
  // built-in type holds a secure name, so secure stays false.
  MarkWipeMethod(method);
  return method;
}

}  // namespace

std::vector<WipeMethod> BuiltInWipeMethods() {
  // Shared by the two switch descriptions; the first four methods keep an empty description.
  const std::string reference = std::string(" (page 27, networking devices, of NIST SP 800-88 rev1: ") +
                                kStandardAddress + ").";
  return {
      Method("NIST 800-88 rev1 Clear (1x)", {kZeros, kCompare}),
      Method("NIST 800-88 rev1 Clear (3x)", {kOnes, kRandom, kZeros, kCompare}),
      Method("NIST 800-88 rev1 Clear (5x)", {kRandom, kOnes, kRandom, kRandom, kZeros, kCompare}),
      Method("NIST 800-88 rev1 Clear (7x)",
             {kRandom, kOnes, kRandom, kRandom, {"WRITE", "CONSTANT", "4B"}, {"WRITE", "CONSTANT", "B4"}, kZeros,
              kCompare}),
      Method("NIST 800-88 rev1 Clear (Switch)", {kZeros},
             "The erasure conforms to NIST 800-88 rev1 Clear for networking devices" + reference + kSwitchReset),
      Method("NIST 800-88 rev1 Purge", {kZeros},
             "The erasure conforms to a manufacturer-defined NIST 800-88 rev1 Purge for networking devices" +
                 reference + kSwitchReset),
  };
}
