/*
 * Loads the [DATABASE] DEFAULT profile lazily, when the database configuration panel is created.
 * It also gives the client link three entries that read or replace the active database model.
 */
#include "clientlink/services.h"
#include "database/active_database.h"
#include "database/register_database.h"
#include "foundation/parts.h"
#include "foundation/server_settings.h"

namespace {

// The panel that shows the profile in force; the profile is loaded before it opens.
constexpr const char* kDatabasePanel = "Database Configuration";

// An empty default leaves whatever model is in force untouched.
void LoadDefaultDatabase() {
  std::string name = GetServerSettings().database_default;
  if (!name.empty()) LoadActiveDatabase(name);
}

}  // namespace

void RegisterDatabaseProfiles(Parts& parts) {
  auto previous = parts.create_panel;
  // Wraps the existing panel factory rather than replacing it: the profile loads before the
  // previous factory builds the panel, and every other name passes straight through.
  parts.create_panel = [previous](const std::string& name) {
    if (name == kDatabasePanel) LoadDefaultDatabase();
    previous(name);
  };
  ClientLinkServices& services = GetClientLinkServices();
  // With no active model, both the path and the description come back empty.
  services.database_profile_path = [] {
    std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
    return model ? model->path : std::string();
  };
  services.load_database_profile = [](const std::string& path) { LoadActiveDatabase(path); };
  services.database_config_text = [] {
    std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
    return model ? WriteClientDescription(*model) : std::string();
  };
}
