/*
 * Prepares the process state for a command given on the command line: it enters the folder,
 * records the server and override folders, and later appends the held log in one write.
 * EnterCommandFolder must run before anything reads the state's server or override folder.
 */
#include "foundation/command_folder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/log.h"
#include "foundation/startup.h"
#include "platform/fs.h"
#include "platform/state.h"

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  // A path longer than PATH_MAX makes getcwd fail, giving the empty text that EnterCommandFolder
  // treats as an error.
  return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
}

std::string FromCaller(const std::string& caller, const std::string& path) {
  // Only a leading '/' counts as absolute; a Windows form such as "C:\x" is joined to the caller's
  // folder.
  return !path.empty() && path[0] == '/' ? path : caller + "/" + path;
}

bool EnterCommandFolder(const std::string& folder, std::string& error) {
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    error = "cannot enter " + folder + ": " + std::strerror(errno);
    return false;
  }
  ProcessState& state = State();
  state.server_folder = CurrentFolder();
  if (state.server_folder.empty()) {
    error = "cannot read the current folder";
    return false;
  }
  // The search starts from the folder just read, so the override folder follows whatever folder
  // was entered.
  state.override_folder = FindOverrideFolder(state.server_folder);
  return true;
}

void AppendHeldLog() {
  const std::string text = ReleaseLog();
  if (!text.empty()) fs::AppendFileSynced(kLogPath, text);
}
