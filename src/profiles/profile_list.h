// The profile list "profiles.ini" of the client-profile folder: how a network-booted client
// chooses its profile (always the default, the operator picks one, or by chassis) and which
// profiles it offers. Clients read it from the override share, so its layout is fixed.
#pragma once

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

// Reads "profiles.ini" (override folder first) into the current list; 0 when it is not
// found or cannot be read (the list is then empty), else 1. An empty title reads as the
// default title.
int LoadProfileINI();
ProfileList CurrentProfileList();
// Makes `list` the current list and writes "<override>PXE\profiles.ini" whole; false when
// it was not written (no override folder, a failed write).
bool SaveProfileList(const ProfileList& list);

// At panel opening: when the override folder has no "PXE\profiles.ini" and its
// "config\mervox.ini" is not empty, writes a first list offering every ".pxe" file of the
// client-profile folder.
void CreateProfileList();

// The client-profile folder's ".pxe" file names (files only, without the extension), in
// folder order.
std::vector<std::string> ListProfileFiles();
