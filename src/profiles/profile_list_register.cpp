#include "profiles/profile_hooks.h"
#include "profiles/profile_list.h"
#include "profiles/profile_parts.h"

void RegisterProfileList() {
  AddPxePanelOpenStep(CreateProfileList);
  AddPxePanelOpenStep([] { LoadProfileINI(); });
}
