// The "PXE Configuration" panel (row 1 of the console) as a model free of any toolkit: the
// choice of the active client profile, one field per profile option, and the panel's
// buttons. Every stored change is saved to the profile at once; boxes go through
// GetConsole().
//
// How a console renders it:
//   Fields()       the list to draw, in catalogue order. Each field has a key (the profile
//                  key, or "PXE_PROFILE" for the profile choice), a label, the title of
//                  its group (one per profile section, in file order), a kind and its
//                  value as text:
//                    kCheck   "0" or "1"
//                    kChoice  the position of the chosen entry in `choices`, "-1" for none
//                    kNumber  a decimal number (whole, except the percent field)
//                    kText    the text; `choices` may hold suggestions (file and method names)
//                    kMulti   the positions of the chosen entries, joined with ","
//   SetField(key, value)   the operator changed a field (value in the same text form).
//                  Returns false when the value is refused (bad form, or refused in a box);
//                  the field then keeps its old value.
//   Commands() / Run(name, argument)   the buttons, by name: "save_as" (argument: the new
//                  profile name), "set_default", "delete", "reload". Run returns false when
//                  the command did nothing.
// After any change the model calls GetConsole().PanelChanged("PXE Configuration").
// Calls may come from any thread; the panel holds no state of its own beyond the profile.
// SetField and Run may ask the operator (GetConsole().Ask) and wait for the answer, so a
// console calls them from a thread that is not the one delivering answers.
#pragma once

#include <string>
#include <vector>

#include "foundation/panel_model.h"
#include "profiles/profile_keys.h"

constexpr const char* kPxePanelName = "PXE Configuration";
constexpr const char* kProfileChoiceKey = "PXE_PROFILE";

struct PanelCommand {
  std::string name;
  std::string label;
  bool takes_argument = false;
};

class PxePanel {
 public:
  // Panel start: writes the two image-capture stub profiles, chooses the active profile
  // from the server settings and loads it.
  void Open();

  std::vector<PanelField> Fields() const;
  bool SetField(const std::string& key, const std::string& value);

  std::vector<PanelCommand> Commands() const;
  bool Run(const std::string& command, const std::string& argument = "");

  // Names of the ".pxe" files in the override folder's "PXE" folder (without ".pxe" and
  // without the image-capture stubs), sorted ignoring case.
  std::vector<std::string> ProfileNames() const;
  // The active profile's name in that list, or "" when another file is active.
  std::string ActiveProfileName() const;

  // Makes the named profile active and loads it. False for a name not in the list.
  bool SelectProfile(const std::string& name);
};

PxePanel& GetPxePanel();
