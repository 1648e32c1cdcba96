/*
 * Resolves the profile that a client's buffer or statement names into a loaded model, and logs
 * when it replaces the one in force. An empty name returns the active model, which may be null. A
 * name that fs::CleanNamePart changes is refused.
 */
#include "database/active_database.h"
#include "database/remote_query_steps.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/fs.h"

std::shared_ptr<const DatabaseModel> RemoteProfileModel(const std::string& name, std::string& message) {
  std::shared_ptr<const DatabaseModel> active = ActiveDatabase();
  if (name.empty()) return active;
  // The name comes from a client: it may only name a profile of the Database folder.
  if (fs::CleanNamePart(name) != name) {
    message = FormatText("Database profile name refused: %s\n", name.c_str());
    WriteLog(message, 0);
    return nullptr;
  }
  std::string active_name = active ? ProfileNameOf(active->path) : "";
  // Profiles are compared by ProfileNameOf, ignoring case. With no active model, any load counts
  // as a switch.
  bool switching = !active || !fs::EqualsIgnoreCase(active_name, ProfileNameOf(name));
  if (switching) WriteLogF(0, "Discarding %s.  Loading %s\n", active_name.c_str(), name.c_str());
  std::shared_ptr<const DatabaseModel> model = DatabaseForProfile(name);
  if (!model) {
    message = FormatText("Could not load database profile '%s'\n", name.c_str());
    return nullptr;
  }
  if (switching) WriteLog("Finished loading new database file\n", 0);
  return model;
}
