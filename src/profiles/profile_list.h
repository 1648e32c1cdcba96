// The profile list "profiles.ini" of the client-profile folder: how a network-booted client
// chooses its profile (always the default, the operator picks one, or by chassis) and which
// profiles it offers. Clients read it from the override share, so its layout is fixed.
#pragma once

#include <functional>
#include <string>
#include <vector>

constexpr const char* kProfileListFile = "profiles.ini";
constexpr const char* kDefaultProfileTitle = "Choose the PXE Profile to use";
// ENABLE_PROFILE_SELECTION codes.
constexpr int kUseDefaultProfile = 0;
constexpr int kUserSelectsProfile = 1;
constexpr int kUseChassisProfile = 2;
// At most this many names are read or written; titles and names are cut to their fields.
constexpr int kMaxProfileNames = 60;
constexpr size_t kProfileTitleCapacity = 127;
constexpr size_t kProfileNameCapacity = 259;

struct ProfileList {
  int enable_selection = 0;
  std::string title;
  std::vector<std::string> names;
};

// The written layout (LF line ends; the file itself gets CR LF).
std::string FormatProfileList(const ProfileList& list);
// Reads a list from file text within the bounds above (a count below 0 reads no name).
ProfileList ParseProfileList(const std::string& text);

// Why `name` cannot be offered, "" when it can: the clients would find a name holding a
// name key in place of that key, and a quote is written as ' (the name then no longer
// matches its file).
std::string ProfileNameFault(const std::string& name);

// Reads "profiles.ini" (override folder first) into the current list; 0 when it is not
// found or cannot be read (the list is then empty), else 1. An empty title reads as the
// default title. The list is read whole before it becomes the current one.
int LoadProfileINI();
ProfileList CurrentProfileList();
// Writes "<override>PXE\profiles.ini" whole and then makes `list` the current list; false
// when it was not written (no override folder, a failed write: the current list stays).
// A written list is published to the ERP (the profile option list).
bool SaveProfileList(const ProfileList& list);

enum class ListChange { kUnchanged, kSaved, kFailed };
// Lets `change` edit a copy of the current list and saves it as SaveProfileList does, with
// no load or other change in between. `change` returns false when there is nothing to
// save; it must not ask the operator.
ListChange ChangeProfileList(const std::function<bool(ProfileList&)>& change);

// At panel opening: when the override folder has no "PXE\profiles.ini" and its
// "config\mervox.ini" is not empty, writes a first list offering every ".pxe" file of the
// client-profile folder (a name that cannot be offered is left out and logged).
void CreateProfileList();

// The client-profile folder's ".pxe" file names (files only, without the extension), in
// folder order.
std::vector<std::string> ListProfileFiles();
