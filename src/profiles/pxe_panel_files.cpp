// The panel's profile files: start, the list of profiles, choosing one, and the buttons.
#include <cerrno>
#include <cstdio>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "foundation/server_settings.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"
#include "profiles/pxe_panel.h"
#include "profiles/pxe_windows.h"

namespace {

// These two names are written as stub .pxe files in the PXE folder, but they are never listed as
// profiles. ImageCaptureStubNames hands them to the profile-choice area ahead of the real
// profiles.
const char* const kStubNames[] = {"Create New WIM Image", "Create New ZPXIF Image"};
constexpr const char* kStubText =
    "This is a stub .pxe file so that the client knows to execute image-ripping functionality.\n";

// The override folder's value is joined to "PXE" with no separator added. Every other path here
// builds on the same value in the same way, as in override_folder + "PXE\\" + file.
std::string PxeFolder() { return State().override_folder + "PXE"; }

// At least one character must come before the extension, so ".pxe" alone (size 4) is refused and
// "a.pxe" passes. The comparison ignores case, so "A.PXE" also counts.
bool HasPxeExtension(const std::string& name) {
  return name.size() > 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".pxe");
}

// Stubs are matched ignoring case, so "create new wim image" is treated as a stub too.
bool IsStub(const std::string& name) {
  for (const char* stub : kStubNames) {
    if (fs::EqualsIgnoreCase(name, stub)) return true;
  }
  return false;
}

// The file name of a listed profile (its extension may be in either case), or "".
std::string ProfileFileName(const std::string& name) {
  if (State().override_folder.empty()) return {};
  // Returns the name as it stands on disk, so asking for "Lab" finds "Lab.PXE" and the caller
  // keeps the real case of the extension. The base name itself must match exactly, case included.
  for (const std::string& file : fs::ListSorted(fs::Resolve(PxeFolder()))) {
    if (HasPxeExtension(file) && file.substr(0, file.size() - 4) == name && !IsStub(name)) return file;
  }
  return {};
}

std::string FileNameOf(const std::string& path) {
  // Splits at either kind of slash: "C:\\o\\PXE\\a.pxe" gives "a.pxe", and a path with no
  // separator comes back whole.
  auto cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Open calls this each time, so the stub files are rewritten with kStubText on every opening.
// Nothing is written when there is no override folder.
void WriteStubProfiles() {
  if (State().override_folder.empty()) return;
  fs::CreateDirectories(PxeFolder());
  for (const char* stub : kStubNames) fs::SaveText(PxeFolder() + "\\" + stub + ".pxe", kStubText);
}

// Run shows this notice only for Save As, Set as Default and Commit when no override folder is
// set.
void RefuseWithoutOverride() {
  GetConsole().Notify("Cannot Save PXE Configuration File",
                      "An override folder is required for PXE configuration.\r\n"
                      "It is usually C:\\MERVO_override.\r\n"
                      "Please contact support if you need help setting one up.");
}

void Changed() { GetConsole().PanelChanged(kPxePanelName); }

// The key of the last field the panel shows for a profile section.
std::string LastFieldOf(const std::string& section) {
  // Walks every profile key in order and keeps the last one that belongs to the section, has a
  // field kind and is written. The result is "" when the section has no such key.
  std::string last;
  for (const ProfileKey& row : ProfileKeys()) {
    if (row.section == section && row.kind != FieldKind::kNone && row.Written()) last = row.key;
  }
  return last;
}

}  // namespace

std::vector<std::string> ImageCaptureStubNames() { return {std::begin(kStubNames), std::end(kStubNames)}; }

PxePanel& GetPxePanel() {
  // One panel serves the whole program; the function-local static is built on the first call, and
  // every later call returns the same object.
  static PxePanel panel;
  return panel;
}

// The names come from the sorted folder listing. Directories named *.pxe and the stubs are
// skipped, and the 4-character extension is cut off, so "Lab.pxe" gives "Lab".
std::vector<std::string> PxePanel::ProfileNames() const {
  std::vector<std::string> names;
  if (State().override_folder.empty()) return names;
  for (const std::string& file : fs::ListSorted(fs::Resolve(PxeFolder()))) {
    if (!HasPxeExtension(file) || fs::IsDirectory(PxeFolder() + "/" + file)) continue;
    std::string name = file.substr(0, file.size() - 4);
    if (!IsStub(name)) names.push_back(name);
  }
  return names;
}

std::string PxePanel::ActiveProfileName() const {
  std::string path = ActiveProfilePath();
  std::string file = FileNameOf(path);
  // A name is returned only when the active path is exactly the override folder + "PXE\\" + the
  // file and that profile is still listed. For example, "...PXE\\Lab.pxe" gives "Lab", while
  // "config\\mervox.ini" or a deleted profile gives "".
  if (State().override_folder.empty() || !HasPxeExtension(file)) return {};
  if (path != State().override_folder + "PXE\\" + file) return {};
  std::string name = file.substr(0, file.size() - 4);
  return ProfileFileName(name).empty() ? std::string() : name;
}

void PxePanel::Open() {
  // The steps run in order: the open hooks first, then any unsaved profile-choice edits are
  // dropped, then the stubs are rewritten, and only after that is the active path read.
  RunPxePanelOpenSteps();
  ResetProfileChoice();
  WriteStubProfiles();
  std::string path = ActiveProfilePath();
  // Any path without "PXE" in it, such as the default config file, counts as no profile, and the
  // default ini is loaded instead.
  if (path.find("PXE") == std::string::npos) path.clear();
  if (path.empty()) {
    SetActiveProfilePath("config\\mervox.ini");
    LoadProductINI(0);
    Changed();
    return;
  }
  std::string file = FileNameOf(path);
  // Only a lowercase ".pxe" is searched for here, so a path ending in "Lab.PXE" takes the branch
  // that loads the default ini.
  auto dot = file.find(".pxe");
  if (dot == std::string::npos) {
    SetActiveProfilePath(State().override_folder + "config\\mervox.ini");
    LoadProductINI(0);
    Changed();
    return;
  }
  std::string name = file.substr(0, dot);
  std::string listed = ProfileFileName(name);
  // When the active profile is not on disk, its path is kept and the problem is only logged; the
  // panel is still told it changed.
  if (listed.empty()) {
    WriteLogF(0, "PXE profile %s is not in the profile list\n", name.c_str());
  } else {
    // The path is rebuilt from the listed file name so that the extension's case matches the file
    // on disk.
    SetActiveProfilePath(State().override_folder + "PXE\\" + listed);
    LoadProductINI(0);
  }
  Changed();
}

bool PxePanel::SelectProfile(const std::string& name) {
  // Returns false when no listed file has this name. Otherwise it switches the path, reloads the
  // profile, runs the profile_chosen hook, saves the server ini and redraws the panel, in that
  // order.
  std::string file = ProfileFileName(name);
  if (file.empty()) return false;
  SetActiveProfilePath(State().override_folder + "PXE\\" + file);
  ReloadChosenProfile();
  GetProfileHooks().profile_chosen();
  SaveHBServerINI();
  Changed();
  return true;
}

std::vector<PanelCommand> PxePanel::Commands() const {
  const bool override_folder = !State().override_folder.empty();
  // The fourth value of each command follows the same conditions Run checks. Save As and Set as
  // Default need an override folder, Delete needs an active profile name, Reload is always on, and
  // Commit follows CanCommit.
  std::vector<PanelCommand> commands = {
      {"save_as", "Save PXE Profile As", true, override_folder, {}, kProfileChoiceKey, {}, {}},
      {"set_default", "Set as Default", false, override_folder, {}, kProfileChoiceKey, {}, {}},
      {"delete", "Delete PXE Profile", false, !ActiveProfileName().empty(), {}, kProfileChoiceKey, {}, {}},
      {"reload", "Reload", false, true, {}, kProfileChoiceKey, {}, {}},
      {kCommitCommand, "Commit changes", false, CanCommit(), {}, kProfileListKey, {},
       "Write the profile choice for the clients (profiles.ini)"},
  };
  const struct {
    const char* command;
    const char* window;
    const char* label;
    const char* tooltip;
  } windows[] = {
      {kSecureFilterCommand, kSecureFilterPanelName, "Secure Erase Filter",
       "Open SECURE Filter window to Enable/Disable/Change Order"},
      {kGradingCommand, kGradingPanelName, "Drive Grading", "Create and Edit Device Grading Configuration Files"},
      {kConditionCommand, kConditionPanelName, "System Condition Files",
       "Create and Edit System Condition Files"},
      {kUserFieldsCommand, kUserFieldsPanelName, "User Field Templates", "Create and Edit User Field Templates"},
  };
  // The windows stand after the erasure options, the sequences' own section.
  const std::string after = LastFieldOf("[NIST_ERASURE]");
  // Each window becomes a command that points at the static window page, with the window's model
  // name percent-encoded because it holds spaces. All four share one group and stand after the
  // last shown [NIST_ERASURE] field.
  for (const auto& w : windows) {
    commands.push_back({w.command, w.label, false, true, std::string("/static/window.html?model=") + PercentEncode(w.window),
                        after, "Erasure Sequences, Grading and Templates", w.tooltip});
  }
  return commands;
}

bool PxePanel::Run(const std::string& command, const std::string& argument) {
  // Reload and the window commands are handled before the override-folder check, so they work
  // without an override folder; every other command needs one.
  if (command == "reload") {
    Open();
    return true;
  }
  if (command == kSecureFilterCommand || command == kGradingCommand || command == kConditionCommand ||
      command == kUserFieldsCommand) {
    return OpenPxeWindow(command);
  }
  if (State().override_folder.empty()) {
    // Delete also returns false here, but without a notice.
    if (command == "save_as" || command == "set_default" || command == kCommitCommand) RefuseWithoutOverride();
    return false;
  }
  if (command == kCommitCommand) return CommitProfileChoice();
  if (command == "save_as") {
    std::string file = fs::CleanNamePart(argument);
    if (argument.empty()) return false;
    // The cleaned name gets ".pxe" when it lacks the extension, so "Lab" is saved as "Lab.pxe".
    if (!HasPxeExtension(file)) file += ".pxe";
    std::string path = PxeFolder() + "\\" + file;
    if (fs::Exists(path) &&
        GetConsole().Ask("Save As", file + " already exists.\r\nDo you want to replace it?", Buttons::kYesNo,
                         Answer::kNo) != Answer::kYes) {
      return false;
    }
    // The previous path is kept so a failed save can put the panel back on the profile it had.
    std::string previous = ActiveProfilePath();
    SetActiveProfilePath(path);
    if (!SaveProductINI()) {
      SetActiveProfilePath(previous);
      GetConsole().SetStatus("No PXE profile is loaded: choose a profile to save it under a new name");
      return false;
    }
    // Pending product saves must finish before the server ini is written and the name is added to
    // the list.
    WaitForProductSaves();
    SaveHBServerINI();
    // A name differing only in case was saved over the file there is: offer that file's name.
    std::string written = FileNameOf(fs::Resolve(path));
    // The 4-character extension is cut off, so "Lab.pxe" is offered as "Lab".
    AddToProfileList(written.substr(0, written.size() - 4));
    Changed();
    return true;
  }
  if (command == "set_default") {
    bool copied = false;
    int error = 0;
    std::string target = State().override_folder + "config\\mervox.ini";
    // The active profile's bytes are copied to config\mervox.ini under the override folder while
    // the profile file is locked. errno is read inside the lock, right after the copy, so the
    // notice shows the failing call's code.
    WithProfileFileLocked([&] {
      std::string bytes;
      fs::CreateDirectories(State().override_folder + "config");
      copied = fs::ReadFile(ActiveProfilePath(), bytes) && fs::SaveFile(target, bytes);
      error = errno;
    });
    if (!copied) {
      GetConsole().Notify("Cannot Save PXE Configuration File as Default", FormatText("CopyFile Error:  %d", error));
      return false;
    }
    WriteLogF(0, "%s set as the default PXE profile\n", ActiveProfilePath().c_str());
    return true;
  }
  if (command == "delete") {
    std::string name = ActiveProfileName();
    if (name.empty()) return false;
    if (GetConsole().Ask("Delete PXE Profile", "Delete the PXE profile " + name + "?", Buttons::kYesNo,
                         Answer::kNo) != Answer::kYes) {
      return false;
    }
    // The file is removed under the profile lock, and the result is not checked. The name then
    // leaves the list, matched ignoring case.
    WithProfileFileLocked([&] { std::remove(fs::Resolve(ActiveProfilePath()).c_str()); });
    RemoveFromProfileList(name);
    std::vector<std::string> names = ProfileNames();
    // The panel moves to the first remaining profile. If none remains, or it cannot be selected,
    // the path is cleared and Open loads the default ini.
    if (names.empty() || !SelectProfile(names.front())) {
      SetActiveProfilePath("");
      Open();
      SaveHBServerINI();
    }
    Changed();
    return true;
  }
  return false;
}
