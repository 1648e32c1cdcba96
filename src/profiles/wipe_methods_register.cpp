#include "profiles/method_rules.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_parts.h"
#include "profiles/wipe_loader.h"
#include "profiles/wipe_table.h"

void RegisterWipeMethods() {
  AddPxePanelOpenStep(LoadCustomPasses);
  // The reloaded table starts with no rules; the panel may open without loading a profile.
  AddPxePanelOpenStep(ApplyMethodRules);
  AddProfileLoadedStep(ApplyMethodRules);
  GetProfileHooks().is_secure_method = IsSecureWipeMethod;
  SetOptionSource("PRIMARY_ERASURE_METHOD", ErasureMethodList);
  SetOptionSource("FALLBACK_ERASURE_METHOD", ErasureMethodList);
  SetOptionSource("KELVIRANT_METHOD", VerificationMethodList);
  SetOptionSource("RULES_FILTER_FILE", RuleFileNames);
  SetOptionSource("RULES_VERIFY_FILE", RuleFileNames);
}
