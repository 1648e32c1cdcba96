// The panel's profile-choice area: how clients choose their profile, the title of their
// choice, the offered profiles or, in chassis mode, the chassis profiles to assign; and the
// upkeep of the list when a profile is saved under a new name or deleted.
#include <algorithm>

#include "foundation/log.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_list.h"
#include "profiles/pxe_panel.h"

namespace {

// The area stands in the block of the profile choice.
constexpr const char* kGroup = "Profile";
// This text serves as both the label and the tooltip of the mode field.
constexpr const char* kChoiceLabel = "Determines how PXE Profiles are chosen";
constexpr const char* kChassisCaption = "Assigning Chassis Profile";
constexpr const char* kUnconfigured = " (hit update to configure)";

// Each text's position is the mode number the choice field shows and pending_mode_ holds.
const std::vector<std::string> kModes = {"Use Default Profile", "User Selects Profile", "Use Chassis Profile"};

// For example, "Laptop" gives "Profile_Laptop.pxe", stored in the PXE folder.
std::string ChassisFile(const std::string& chassis) { return "Profile_" + chassis + ".pxe"; }
std::string ChassisPath(const std::string& chassis) {
  return State().override_folder + "PXE\\" + ChassisFile(chassis);
}

bool SameName(const std::string& a, const std::string& b) { return fs::EqualsIgnoreCase(a, b); }

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

void Changed() { GetConsole().PanelChanged(kPxePanelName); }

}  // namespace

// The order here matters: the chassis rows and pending_chassis_ are both indexed by position in
// this list.
const std::vector<std::string>& ChassisNames() {
  static const std::vector<std::string> names = {"Laptop",     "Desktop", "Server", "Tablet",    "All-In-One",
                                                 "Chromebook", "Macbook", "iMac",   "MacServer", "Mac"};
  return names;
}

void PxePanel::ResetProfileChoice() {
  // The saved list is read before the lock is taken. Resetting drops all unsaved edits and always
  // starts with no chassis chosen.
  ProfileList list = CurrentProfileList();
  std::lock_guard<std::mutex> lock(choice_mutex_);
  pending_mode_ = list.enable_selection;
  pending_title_ = list.title;
  pending_names_ = list.names;
  pending_chassis_.assign(ChassisNames().size(), false);
  pending_changed_ = false;
}

std::vector<PanelField> PxePanel::ProfileChoiceFields() const {
  // Rows are built with the stubs first and then the profiles on disk. SetProfileChoiceField
  // rebuilds the same order to read the chosen positions. The file checks run before the lock is
  // taken.
  std::vector<std::string> profiles = ImageCaptureStubNames();
  for (std::string& name : ProfileNames()) profiles.push_back(std::move(name));
  std::vector<bool> configured;
  for (const std::string& c : ChassisNames()) configured.push_back(fs::IsNonEmptyFile(ChassisPath(c)));
  std::lock_guard<std::mutex> lock(choice_mutex_);
  const bool chassis = pending_mode_ == kUseChassisProfile;

  PanelField mode = MakePanelField(kProfileSelectionKey, kChoiceLabel, kGroup, FieldKind::kChoice, "-1", kChoiceLabel);
  mode.choices = kModes;
  // The value stays "-1" when the pending mode is outside the three modes.
  if (pending_mode_ >= 0 && pending_mode_ < static_cast<int>(kModes.size())) mode.value = std::to_string(pending_mode_);

  PanelField title = MakePanelField(kProfileTitleKey, "Profile choice title", kGroup, FieldKind::kText,
                                    pending_title_, "The title clients show above their choice of profile");
  title.enabled = pending_mode_ == kUserSelectsProfile;

  PanelField list;
  if (chassis) {
    list = MakePanelField(kProfileListKey, "Chassis PXE Files", kGroup, FieldKind::kMulti, {},
                          "The chassis profiles the current PXE profile is copied to on commit");
    for (size_t i = 0; i < ChassisNames().size(); ++i) {
      const std::string file = ChassisFile(ChassisNames()[i]);
      // A chassis file that is missing or empty is shown with the hint to update.
      list.choices.push_back(configured[i] ? file : file + kUnconfigured);
    }
    list.value = PositionsText(pending_chassis_);
  } else {
    list = MakePanelField(kProfileListKey, "PXE Profile List (selected)", kGroup, FieldKind::kMulti, {},
                          "The profiles a client offers when the user selects the profile");
    list.choices = profiles;
    std::vector<bool> chosen(profiles.size(), false);
    // Saved names are matched ignoring case. A saved name with no file on disk has no row here, so
    // it is not shown.
    for (size_t i = 0; i < profiles.size(); ++i) chosen[i] = Listed(pending_names_, profiles[i]);
    list.value = PositionsText(chosen);
    list.enabled = pending_mode_ == kUserSelectsProfile;
  }
  return {std::move(mode), std::move(title), std::move(list)};
}

bool PxePanel::SetProfileChoiceField(const std::string& key, const std::string& value) {
  if (key == kProfileSelectionKey) {
    std::vector<bool> chosen;
    // Exactly one position is accepted: a value holding a comma is refused, and if several
    // positions are set the last one wins.
    if (value.find(',') != std::string::npos || !ParsePositions(value, kModes.size(), chosen)) return false;
    int mode = -1;
    for (size_t i = 0; i < chosen.size(); ++i) {
      if (chosen[i]) mode = static_cast<int>(i);
    }
    if (mode < 0) return false;
    std::lock_guard<std::mutex> lock(choice_mutex_);
    pending_mode_ = mode;
    // Changing the mode clears any chassis selection.
    pending_chassis_.assign(ChassisNames().size(), false);
    pending_changed_ = true;
    return true;
  }
  if (key == kProfileTitleKey) {
    if (value.size() > kProfileTitleCapacity) {
      GetConsole().Notify("Invalid Value",
                          FormatText("The profile choice title holds at most %zu characters.", kProfileTitleCapacity));
      return false;
    }
    // The count and the names are written after the title: a title holding their key or
    // header would be read in their place.
    for (const char* hidden : {"PROFILE_SELECTION_NUM", "[PROFILE]", "PROFILE_NAME_"}) {
      if (value.find(hidden) == std::string::npos) continue;
      GetConsole().Notify("Invalid Value", std::string("The profile choice title cannot hold ") + hidden +
                                               ", which the clients would read in its place.");
      return false;
    }
    std::lock_guard<std::mutex> lock(choice_mutex_);
    pending_title_ = value;
    pending_changed_ = true;
    return true;
  }
  // PROFILE_LIST: the rows chosen, in the form the area shows now.
  std::vector<std::string> profiles = ImageCaptureStubNames();
  for (std::string& name : ProfileNames()) profiles.push_back(std::move(name));
  // The mode is read under the lock, which is then released, so the folder listing and the notices
  // run unlocked.
  int mode = 0;
  {
    std::lock_guard<std::mutex> lock(choice_mutex_);
    mode = pending_mode_;
  }
  std::vector<bool> chosen;
  if (mode == kUseChassisProfile) {
    if (!ParsePositions(value, ChassisNames().size(), chosen)) return false;
  } else {
    // The rows are checked against the current row count. Outside chassis mode, a list is accepted
    // only in user-selects mode.
    if (mode != kUserSelectsProfile || !ParsePositions(value, profiles.size(), chosen)) return false;
    // Choosing more than kMaxProfileNames rows is refused as a whole.
    if (std::count(chosen.begin(), chosen.end(), true) > kMaxProfileNames) {
      GetConsole().Notify("Invalid Value", FormatText("A client offers at most %d profiles.", kMaxProfileNames));
      return false;
    }
    for (size_t i = 0; i < profiles.size(); ++i) {
      // Only chosen rows are checked, and the first name with a fault stops the change.
      std::string fault = chosen[i] ? ProfileNameFault(profiles[i]) : std::string();
      if (fault.empty()) continue;
      GetConsole().Notify("Invalid Value", profiles[i] + ": " + fault);
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(choice_mutex_);
  // The rows stand for the area as it was shown: a mode changed meanwhile makes them stale.
  if (pending_mode_ != mode) return false;
  if (mode == kUseChassisProfile) {
    pending_chassis_ = chosen;
  } else {
    // The names are rebuilt in row order, stubs included when they are chosen.
    pending_names_.clear();
    for (size_t i = 0; i < profiles.size(); ++i) {
      if (chosen[i]) pending_names_.push_back(profiles[i]);
    }
  }
  pending_changed_ = true;
  return true;
}

bool PxePanel::CanCommit() const {
  if (State().override_folder.empty()) return false;
  std::lock_guard<std::mutex> lock(choice_mutex_);
  // Chassis mode can always be committed, so the current profile can be assigned again without any
  // edit.
  return pending_changed_ || pending_mode_ == kUseChassisProfile;
}

bool PxePanel::CommitProfileChoice() {
  if (!CanCommit()) return false;
  ProfileList list;
  std::vector<bool> chassis;
  {
    // The pending state is copied under the lock, and the files are written after it is released.
    std::lock_guard<std::mutex> lock(choice_mutex_);
    list = {pending_mode_, pending_title_, pending_names_};
    chassis = pending_chassis_;
  }
  if (list.enable_selection == kUseChassisProfile) return CommitChassisProfiles(chassis);
  if (!SaveProfileList(list)) {
    GetConsole().Notify("Cannot Save Profile List", "profiles.ini could not be written in the PXE folder.");
    return false;
  }
  // Once saved, the pending state is reloaded from the list as saved, so pending_changed_ goes
  // back to false.
  ResetProfileChoice();
  Changed();
  return true;
}

bool PxePanel::CommitChassisProfiles(const std::vector<bool>& chosen) {
  // With nothing chosen, a Yes discards the pending edits and a No keeps them. Either way the call
  // returns false.
  if (std::find(chosen.begin(), chosen.end(), true) == chosen.end()) {
    if (GetConsole().Ask(kChassisCaption, "No Chassis Profile Selected.\r\n\r\nDo you wish to exit this mode?",
                         Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
      return false;
    }
    ResetProfileChoice();
    Changed();
    return false;
  }
  if (GetConsole().Ask(kChassisCaption,
                       "This will assign the current PXE Profile to the selected\r\nChassis PXE Profile(s).\r\n\r\n"
                       "Hit Yes to continue and No to exit this mode.",
                       Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    // Declining the assignment leaves chassis mode by resetting the pending choice to the saved
    // list.
    ResetProfileChoice();
    Changed();
    return false;
  }
  std::string profile;
  bool read = false;
  WithProfileFileLocked([&] {
    // An empty or missing active profile counts as unreadable, and nothing is written.
    read = fs::IsNonEmptyFile(ActiveProfilePath()) && fs::ReadFile(ActiveProfilePath(), profile) && !profile.empty();
  });
  if (!read) {
    GetConsole().Notify(kChassisCaption, "The current PXE profile could not be read: " + ActiveProfilePath());
    return false;
  }
  std::string failed;
  // A failed file does not stop the rest; each failure is added to the notice.
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (!chosen[i]) continue;
    if (fs::SaveFile(ChassisPath(ChassisNames()[i]), profile)) {
      WriteLogF(0, "%s assigned to %s\n", ActiveProfilePath().c_str(), ChassisFile(ChassisNames()[i]).c_str());
    } else {
      failed += "\r\n" + ChassisFile(ChassisNames()[i]);
    }
  }
  std::string title;
  {
    std::lock_guard<std::mutex> lock(choice_mutex_);
    title = pending_title_;
  }
  // Only the mode and the title change; the saved names are kept as they are.
  ListChange saved = ChangeProfileList([&](ProfileList& list) {
    list.enable_selection = kUseChassisProfile;
    list.title = title;
    return true;
  });
  if (saved != ListChange::kSaved) failed += "\r\nprofiles.ini";
  if (!failed.empty()) GetConsole().Notify(kChassisCaption, "These files could not be written:" + failed);
  // Open reloads the panel and resets the pending choice. The result is true only when every
  // chassis file and profiles.ini were written.
  Open();
  return failed.empty();
}

void PxePanel::AddToProfileList(const std::string& name) {
  std::string fault = ProfileNameFault(name);
  if (!fault.empty()) {
    GetConsole().Notify("Profile Not Offered", name + " is saved but not offered to the clients: " + fault);
    return;
  }
  // The lambda returns false to leave the list unchanged when the name is already listed, matched
  // ignoring case, or when the list is full. An empty title gets the default.
  ListChange added = ChangeProfileList([&](ProfileList& list) {
    if (Listed(list.names, name)) return false;
    if (list.names.size() >= static_cast<size_t>(kMaxProfileNames)) {
      WriteLogF(0, "Profile list full: %s not added\n", name.c_str());
      return false;
    }
    if (list.title.empty()) list.title = kDefaultProfileTitle;
    list.names.push_back(name);
    return true;
  });
  // A saved change reloads the pending choice, which drops any unsaved edits in the area.
  if (added == ListChange::kSaved) ResetProfileChoice();
}

void PxePanel::RemoveFromProfileList(const std::string& name) {
  ListChange removed = ChangeProfileList([&](ProfileList& list) {
    // Only the first name matching, ignoring case, is removed.
    auto it = std::find_if(list.names.begin(), list.names.end(), [&](const std::string& n) { return SameName(n, name); });
    if (it == list.names.end()) return false;
    list.names.erase(it);
    return true;
  });
  if (removed == ListChange::kSaved) ResetProfileChoice();
}
