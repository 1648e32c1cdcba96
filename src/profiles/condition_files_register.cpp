#include "profiles/condition_editor.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_parts.h"
#include "profiles/pxe_windows.h"

void RegisterConditionFiles() {
  SetPxeWindowOpener(kConditionCommand, [] { GetConditionEditor().Open(); });
  // The profile names its condition file with the extension, as the clients open it.
  SetOptionSource("SYSTEM_CONDITION_FILE", [] {
    std::vector<std::string> names;
    for (const std::string& name : ConditionFileNames()) names.push_back(name + ".scnd");
    return names;
  });
}
