/*
 * Registers the profile-list steps of the PXE panel: CreateProfileList is registered before the
 * load step, so a list it writes can then be loaded, plus a profile-loaded step and the
 * secure-filter window opener, which opens the sequence editor and redraws its panel.
 */
#include "platform/console.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_list.h"
#include "profiles/profile_parts.h"
#include "profiles/pxe_windows.h"
#include "profiles/sequence_editor.h"

void RegisterProfileList() {
  AddPxePanelOpenStep(CreateProfileList);
  AddPxePanelOpenStep([] { LoadProfileINI(); });
  AddProfileLoadedStep(NoteProfileLoaded);
  SetPxeWindowOpener(kSecureFilterCommand, [] {
    GetSequenceEditor().Open();
    GetConsole().PanelChanged(kSecureFilterPanelName);
  });
}
