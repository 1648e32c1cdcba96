// Rule files sit on a share the clients can write: any text must give rule lists that apply
// to the method table without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "profiles/method_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  MethodRuleList erasure = ParseErasureRules(text);
  MethodRuleList verification = ParseVerificationRules(text);
  if (erasure.titles.size() > static_cast<size_t>(kMaxRuleTitles) ||
      verification.titles.size() > static_cast<size_t>(kMaxRuleTitles)) {
    __builtin_trap();
  }
  WipeMethod method;
  ParseWipeMethod("[GENERAL]\nTITLE = \"Zero Fill\"\nPASSES = 1\n[PASS_0]\nTYPE = \"WRITE\"\n", method);
  std::vector<WipeMethod> loaded(1, method);
  loaded[0].path = "wipe\\zero.wipe";
  WipeTable table = OrderWipeMethods(loaded);
  ApplyRuleLists(table, erasure, verification);
  return 0;
}
