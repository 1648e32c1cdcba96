/*
 * Keeps the client profile list in memory and converts it between "profiles.ini" text and a
 * ProfileList. A load reads the template file into a local list and only then makes it current. A
 * save formats the list, writes it under the override folder's PXE folder and only then makes it
 * current. A successful write is published through the profile hooks after the change lock is
 * released. change_mutex serialises whole loads and read-change-saves, while list_mutex alone
 * guards current_list, so readers wait only for the swap, never for file work.
 */
#include "profiles/profile_list.h"


#include <algorithm>
#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/profile_hooks.h"

namespace {

// Loads and read-change-saves take change_mutex whole; list_mutex guards the current list.
std::mutex change_mutex;
// Lock order is change_mutex then list_mutex (WriteList and ChangeProfileList take list_mutex
// while holding change_mutex), never the reverse.
std::mutex list_mutex;
ProfileList current_list;

// Takes the list by value and moves it in, so the lock covers only the swap.
void SetCurrent(ProfileList list) {
  std::lock_guard<std::mutex> lock(list_mutex);
  current_list = std::move(list);
}

// Cuts by byte count: "abcdef" with capacity 4 gives "abcd"; text at or under the capacity comes
// back unchanged.
std::string Cut(const std::string& text, size_t capacity) {
  return text.size() > capacity ? text.substr(0, capacity) : text;
}

// Joins onto override_folder with no separator added, so a folder "X\" gives "X\PXE\profiles.ini".
std::string OverrideListPath() { return State().override_folder + "PXE\\" + kProfileListFile; }

// Writes the list and then makes it the current one; change_mutex is held.
bool WriteList(const ProfileList& list) {
  if (State().override_folder.empty()) return false;
  // The PXE folder is made first so the save works on a fresh override folder; its result is
  // unchecked, and a failure shows up as the failed save below.
  fs::CreateDirectories(State().override_folder + "PXE");
  if (!fs::SaveText(OverrideListPath(), FormatProfileList(list))) {
    WriteLogF(0, "cannot write profile list %s\n", OverrideListPath().c_str());
    return false;
  }
  // The current list changes only after the file is written, so a failed write leaves memory
  // matching the file.
  SetCurrent(list);
  return true;
}

// Every caller runs this after releasing change_mutex, so a hook that loads or changes the list
// cannot deadlock on it.
void PublishWritten() { GetProfileHooks().publish_option_list(OptionList::kProfiles); }

bool ReadList(ProfileList& list) {
  WriteLogF(0, "LoadProfileINI()\n");
  std::string path;
  // `list` is assigned only after both the path lookup and the read succeed; on either failure it
  // is left untouched.
  if (!FindTemplateFilePath(kProfileListFile, TemplateKind::kPxe, path)) return false;
  WriteLogF(0, "Loading...%s\n", path.c_str());
  std::string text;
  if (!fs::ReadText(path, text)) return false;
  list = ParseProfileList(text);
  WriteLogF(0, "Profiles Enabled = %d (%d profiles in list)\n", list.enable_selection,
            static_cast<int>(list.names.size()));
  // Logs 1 only for mode 2; modes 0 and 1 log 0.
  WriteLogF(0, "Use Chassis Profile : %d\n", list.enable_selection == kUseChassisProfile ? 1 : 0);
  if (list.title.empty()) list.title = kDefaultProfileTitle;
  return true;
}

}  // namespace

std::string FormatProfileList(const ProfileList& list) {
  std::string out = "\n[INTERFACE]\n";
  // Names past kMaxProfileNames are dropped: with 75 names only PROFILE_NAME_0 to PROFILE_NAME_59
  // are written and the count says 60.
  int count = static_cast<int>(std::min<size_t>(list.names.size(), kMaxProfileNames));
  out += FormatText("%-15s = %d\n", "ENABLE_PROFILE_SELECTION", list.enable_selection);
  out += FormatText("%-15s = \"%s\"\n", "PROFILE_SELECTION_TITLE",
                    IniSafeString(Cut(list.title, kProfileTitleCapacity)).c_str());
  out += FormatText("%-15s = %d\n", "PROFILE_SELECTION_NUM", count);
  out += "\n\n[PROFILE]\n";
  for (int i = 0; i < count; ++i) {
    // "%-15s" pads only short keys: "PROFILE_NAME_0" (14 characters) gets one blank before " = ",
    // while the longer interface keys get none.
    out += FormatText("%-15s = \"%s\"\n", FormatText("PROFILE_NAME_%d", i).c_str(),
                      IniSafeString(Cut(list.names[static_cast<size_t>(i)], kProfileNameCapacity)).c_str());
  }
  return out;
}

ProfileList ParseProfileList(const std::string& text) {
  ProfileList list;
  int count = 0;
  GetIniValue(text, "[INTERFACE]", "ENABLE_PROFILE_SELECTION", list.enable_selection);
  GetIniValue(text, "[INTERFACE]", "PROFILE_SELECTION_TITLE", list.title, kProfileTitleCapacity);
  GetIniValue(text, "[INTERFACE]", "PROFILE_SELECTION_NUM", count);
  // A count of -3 reads no names and 100 reads 60; each name key is still pushed when read,
  // keeping every name at its index.
  count = std::clamp(count, 0, kMaxProfileNames);
  for (int i = 0; i < count; ++i) {
    std::string name;
    GetIniValue(text, "[PROFILE]", FormatText("PROFILE_NAME_%d", i), name, kProfileNameCapacity);
    list.names.push_back(name);
  }
  return list;
}

std::string ProfileNameFault(const std::string& name) {
  // The quote test comes first, so a name failing both gets the quote message; the PROFILE_NAME_
  // test is a substring search, so "MY_PROFILE_NAME_X" is refused too.
  if (name.find('"') != std::string::npos) return "A profile name offered to the clients cannot hold a quote (\").";
  if (name.find("PROFILE_NAME_") != std::string::npos) {
    return "A profile name offered to the clients cannot hold PROFILE_NAME_, which the clients would read in "
           "place of the name.";
  }
  return {};
}

int LoadProfileINI() {
  // The lock covers the whole read, so no change can edit a half-read list; a failed read clears
  // the current list rather than keeping the old one.
  std::lock_guard<std::mutex> change(change_mutex);
  ProfileList list;
  bool read = ReadList(list);
  SetCurrent(read ? std::move(list) : ProfileList{});
  return read ? 1 : 0;
}

ProfileList CurrentProfileList() {
  std::lock_guard<std::mutex> lock(list_mutex);
  return current_list;
}

bool SaveProfileList(const ProfileList& list) {
  bool written = false;
  {
    std::lock_guard<std::mutex> change(change_mutex);
    written = WriteList(list);
  }
  if (written) PublishWritten();
  return written;
}

ListChange ChangeProfileList(const std::function<bool(ProfileList&)>& change) {
  ListChange result = ListChange::kUnchanged;
  {
    std::lock_guard<std::mutex> lock(change_mutex);
    ProfileList list = CurrentProfileList();
    // `change` runs while change_mutex is held, so it must not call LoadProfileINI,
    // SaveProfileList, ChangeProfileList or CreateProfileList (std::mutex is not recursive);
    // returning false writes nothing and gives kUnchanged.
    if (change(list)) result = WriteList(list) ? ListChange::kSaved : ListChange::kFailed;
  }
  if (result == ListChange::kSaved) PublishWritten();
  return result;
}

std::vector<std::string> ListProfileFiles() {
  std::string folder;
  FindTemplateFilePath("", TemplateKind::kPxe, folder);
  std::vector<std::string> names;
  for (const std::string& file : fs::ListSorted(fs::Resolve(folder))) {
    // The extension test ignores case, so "Lab.PXE" gives "Lab"; the size test skips a bare
    // ".pxe", which would give an empty name.
    if (file.size() <= 4 || !fs::EndsWithIgnoreCase(file, ".pxe")) continue;
    if (fs::IsDirectory(fs::Resolve(folder) + "/" + file)) continue;
    names.push_back(file.substr(0, file.size() - 4));
  }
  return names;
}

void CreateProfileList() {
  bool written = false;
  {
    std::lock_guard<std::mutex> change(change_mutex);
    // Runs at most once per override folder: an existing list, a missing override folder, or a
    // mervox.ini that is not a non-empty file stops it before anything is written.
    if (State().override_folder.empty() || fs::Exists(OverrideListPath())) return;
    if (!fs::IsNonEmptyFile(State().override_folder + "config\\mervox.ini")) return;
    ProfileList list;
    list.title = kDefaultProfileTitle;
    for (std::string& name : ListProfileFiles()) {
      std::string fault = ProfileNameFault(name);
      if (fault.empty()) list.names.push_back(std::move(name));
      else WriteLogF(0, "%s.pxe not offered: %s\n", name.c_str(), fault.c_str());
    }
    // An empty list is still written, so the file then exists and later openings skip creation.
    if (list.names.empty()) WriteLogF(0, "Unable to locate any folders in desired directory\n\n");
    // Cut after filtering, so the list holds the first 60 offerable names in folder order.
    if (list.names.size() > static_cast<size_t>(kMaxProfileNames)) list.names.resize(kMaxProfileNames);
    written = WriteList(list);
    WriteLogF(0, "Profiles Enabled = %d (%d profiles in list)\n", list.enable_selection,
              static_cast<int>(list.names.size()));
  }
  if (written) PublishWritten();
}
