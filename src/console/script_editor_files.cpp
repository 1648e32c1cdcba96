// The script editor's files: opening, saving (with the script's faults shown), saving under a
// new name and deleting a script of the override folder's scripts folder.
#include "console/script_editor_window.h"

#include <cstdio>

#include "console/database_editor.h"
#include "console/reporting_fields.h"
#include "erp/script_engine.h"
#include "erp/script_file.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

constexpr const char* kHttpExtension = ".api";
constexpr const char* kDatabaseExtension = ".cfg";

const char* ExtensionOf(ScriptKind kind) { return kind == ScriptKind::kDatabase ? kDatabaseExtension : kHttpExtension; }

}  // namespace

std::vector<std::string> ScriptFileNames() {
  // HTTP scripts come first, followed by the database scripts.
  std::vector<std::string> names = ListScripts(kHttpExtension);
  for (const std::string& name : ListScripts(kDatabaseExtension)) names.push_back(name);
  return names;
}

std::string ScriptEditorWindow::Open(const std::string& name) {
  std::string text;
  // A file that cannot be read leaves the open script as it was.
  if (!fs::ReadText(fs::Resolve(ScriptPath(name)), text)) {
    return ShowRefusal({"Cannot Open Script", "The script " + name + " could not be read."});
  }
  // The file is read and parsed before the lock is taken, so the mutex is never held during file
  // work.
  const ScriptFile file = ParseScriptFile(text);
  std::lock_guard<std::mutex> lock(mutex_);
  // The whole state is cleared, so the selection, draft and messages of the previous script go
  // away too.
  state_ = {};
  state_.name = name;
  state_.kind = ScriptKindOf(name);
  // Any type other than "SQL", an empty one included, is treated as MYSQL.
  state_.type = file.type == "SQL" ? "SQL" : "MYSQL";
  state_.lines = file.lines;
  return {};
}

bool ScriptEditorWindow::Save(const std::string& name) {
  ScriptFile file;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file.type = state_.type;
    file.lines = state_.lines;
  }
  const std::string path = fs::Resolve(ScriptPath(name));
  const size_t slash = path.rfind('/');
  if ((slash != std::string::npos && !fs::CreateDirectories(path.substr(0, slash))) ||
      !fs::SaveFile(path, FormatScriptFile(file))) {
    ShowRefusal({"Cannot Save Script", "The script could not be written to " + ScriptPath(name) + "."});
    return false;
  }
  std::string message = "Saved " + name + ".";
  // The faults name the file by its path; the operator knows it by its name.
  for (const std::string& fault : CheckScript(path)) {
    // rfind at position 0 tests for a prefix. Example: a fault that starts with "<path>:" has its
    // path replaced by the script's name.
    message += "\r\n" + (fault.rfind(path + ":", 0) == 0 ? name + fault.substr(path.size()) : fault);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  state_.name = name;
  state_.kind = ScriptKindOf(name);
  // The state is compared with the copy that was written, so edits made while the save ran keep
  // the script marked as changed.
  state_.changed = state_.lines != file.lines || state_.type != file.type;
  state_.message = message;
  return true;
}

std::string ScriptEditorWindow::SaveAs(const std::string& argument) {
  ScriptKind kind;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    kind = state_.kind;
  }
  std::string name = argument;
  // Example: "orders" for an HTTP script becomes "orders.api".
  if (name.find('.') == std::string::npos) name += ExtensionOf(kind);
  if (!PlainFileName(name) || !(fs::EndsWithIgnoreCase(name, kHttpExtension) ||
                                fs::EndsWithIgnoreCase(name, kDatabaseExtension))) {
    return ShowRefusal({"Cannot Save Script", "A script's name is a plain file name ending in .api or .cfg."});
  }
  if (ScriptKindOf(name) != kind) {
    return ShowRefusal({"Cannot Save Script", std::string("A script of this kind is saved as a ") + ExtensionOf(kind) +
                                            " file."});
  }
  if (fs::Exists(fs::Resolve(ScriptPath(name))) &&
      GetConsole().Ask("Save As", name + " already exists.\r\nDo you want to replace it?", Buttons::kYesNo,
                       Answer::kNo) != Answer::kYes) {
    // Declining to replace the file changes nothing and shows no message.
    return {};
  }
  // Save shows its own refusal when it fails, so its result is not used here.
  Save(name);
  return {};
}

std::string ScriptEditorWindow::DeleteScript() {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    name = state_.name;
  }
  if (name.empty()) return ShowRefusal({"No Selection Made", "You must first open a script to delete."});
  char text[600];
  std::snprintf(text, sizeof text, "Are you sure you wish to delete this script?\r\n\r\n%s", ScriptPath(name).c_str());
  if (GetConsole().Ask("File Deletion Warning", text, Buttons::kYesNo, Answer::kNo) != Answer::kYes) return {};
  if (std::remove(fs::Resolve(ScriptPath(name)).c_str()) != 0) {
    return ShowRefusal({"File Deletion Warning", "The script " + name + " could not be deleted."});
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The state is cleared only if the same script is still open after the delete.
  if (state_.name == name) state_ = {};
  return {};
}
