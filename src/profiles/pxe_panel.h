// The "PXE Configuration" panel (row 1 of the console) as a model free of any toolkit: the
// choice of the active client profile, the clients' profile choice ("profiles.ini"), one
// field per profile option, and the panel's buttons. Every stored option change is saved to
// the profile at once; boxes go through GetConsole().
//
// How a console renders it:
//   Fields()       the list to draw, in catalogue order. Each field has a key (the profile
//                  key, "PXE_PROFILE" for the profile choice, or a key of the profile-choice
//                  area, whose list's label is its caption), a label, the title of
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
//                  profile name), "set_default", "delete", "reload", "commit" (the profile
//                  choice), and the four window buttons of pxe_windows.h. Each says whether
//                  it can run now. Run returns false when the command did nothing.
// The profile-choice area (PROFILE_SELECTION, PROFILE_SELECTION_TITLE, PROFILE_LIST) holds
// the operator's changes until "commit" writes "profiles.ini"; an opening drops them.
// After any change the model calls GetConsole().PanelChanged("PXE Configuration").
// Calls may come from any thread; beyond the profile the panel holds only those changes.
// SetField and Run may ask the operator (GetConsole().Ask) and wait for the answer, so a
// console calls them from a thread that is not the one delivering answers.
#pragma once

#include <mutex>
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
  bool enabled = true;
  std::string page;     // a window the button opens beside the panel (the command runs too)
  std::string after;    // key of the field the button stands after
  std::string group;    // its block, when not the one of that field
  std::string tooltip;
};

// Keys of the profile-choice area.
constexpr const char* kProfileSelectionKey = "PROFILE_SELECTION";
constexpr const char* kProfileTitleKey = "PROFILE_SELECTION_TITLE";
constexpr const char* kProfileListKey = "PROFILE_LIST";
constexpr const char* kCommitCommand = "commit";

// The image-capture stub profiles, which the panel writes and the list offers first.
std::vector<std::string> ImageCaptureStubNames();

// The ten chassis names whose profiles "Profile_<name>.pxe" a client in chassis mode uses.
const std::vector<std::string>& ChassisNames();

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

 private:
  // The profile-choice area (pxe_panel_profiles.cpp).
  std::vector<PanelField> ProfileChoiceFields() const;
  bool SetProfileChoiceField(const std::string& key, const std::string& value);
  bool CommitProfileChoice();
  bool CommitChassisProfiles(const std::vector<bool>& chosen);
  bool CanCommit() const;
  // Back to the stored list (at opening and after a commit).
  void ResetProfileChoice();
  // List upkeep of save-as and delete (names compared ignoring case); a changed list is
  // published as the profile option list.
  void AddToProfileList(const std::string& name);
  void RemoveFromProfileList(const std::string& name);

  mutable std::mutex choice_mutex_;
  int pending_mode_ = 0;
  std::string pending_title_;
  std::vector<std::string> pending_names_;
  std::vector<bool> pending_chassis_;
  bool pending_changed_ = false;
};

PxePanel& GetPxePanel();
