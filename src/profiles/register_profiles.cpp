#include "profiles/register_profiles.h"

#include "profiles/pxe_panel.h"

void RegisterProfiles(Parts& parts) {
  auto previous = parts.create_panel;
  parts.create_panel = [previous](const std::string& name) {
    previous(name);
    if (name == kPxePanelName) GetPxePanel().Open();
  };
}
