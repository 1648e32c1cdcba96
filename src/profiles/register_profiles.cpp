/*
 * Registers the profile parts and wraps the existing create_panel so that creating the PXE panel
 * also opens it.
 */
#include "profiles/register_profiles.h"

#include "profiles/local_client_file.h"
#include "profiles/profile_parts.h"
#include "profiles/pxe_panel.h"

void RegisterProfiles(Parts& parts) {
  RegisterWipeMethods();
  RegisterProfileList();
  RegisterGradeFiles();
  RegisterConditionFiles();
  RegisterUserFieldEditor();
  auto previous = parts.create_panel;
  // The previous callback is captured by value and runs first; PXE panel names then also trigger
  // Open.
  parts.create_panel = [previous](const std::string& name) {
    previous(name);
    if (name == kPxePanelName) GetPxePanel().Open();
  };
  parts.save_local_client_ini = [] { SaveLocalClientINI(); };
}
