/*
 * Accepts any profile whose primary erasure method is not secure. Refuses a secure primary when
 * the fallback is the same method, or is another secure method that is neither of the two clear
 * methods. Each refusal shows a box before returning false.
 */
#include "profiles/fallback_check.h"

#include "platform/console.h"
#include "profiles/profile_hooks.h"

bool CheckFallbackMethod(const ProductSettings& s) {
  const auto& secure = GetProfileHooks().is_secure_method;
  if (!secure(s.primary_erasure_method)) return true;
  if (s.primary_erasure_method == s.fallback_erasure_method) {
    GetConsole().Notify("Bad Fallback Configuration",
                        "Using the same Secure method for both Primary and Fallback will result in an infinite loop "
                        "on failures.  Please select another Fallback.");
    return false;
  }
  // A fallback that is not secure, or one of the two clear methods matched by exact name, ends the
  // chain and is accepted.
  if (!secure(s.fallback_erasure_method) || s.fallback_erasure_method == "NIST 800-88 rev1 Clear" ||
      s.fallback_erasure_method == "IEEE P2883-2022 Clear") {
    return true;
  }
  GetConsole().Notify("Bad Fallback Configuration",
                      "Using Secure methods for both Primary and Fallback is not a good idea unless the Fallback is "
                      "NIST 800-88 rev1 Clear.  Please select another Fallback.");
  return false;
}
