// The profile in force as a shared snapshot, and the one-at-a-time loading behind it.
#include "database/active_database.h"

#include <mutex>

#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

std::mutex model_mutex;
std::shared_ptr<const DatabaseModel> model_in_force;

std::mutex busy_mutex;
bool database_busy = false;

// The busy flag of a load: taken by polling, so that no lock is held while a waiter sleeps.
class DatabaseBusy {
 public:
  DatabaseBusy() {
    while (!TryTake()) {
      WriteLog("Waiting on DatabaseBusy\n", 0);
      Sleep(700);
    }
  }
  ~DatabaseBusy() {
    std::lock_guard<std::mutex> lock(busy_mutex);
    database_busy = false;
  }
  DatabaseBusy(const DatabaseBusy&) = delete;
  DatabaseBusy& operator=(const DatabaseBusy&) = delete;

 private:
  static bool TryTake() {
    std::lock_guard<std::mutex> lock(busy_mutex);
    if (database_busy) return false;
    database_busy = true;
    return true;
  }
};

std::shared_ptr<const DatabaseModel> LoadModel(const std::string& name) {
  DatabaseBusy busy;
  DatabaseProfile profile;
  std::string path;
  if (!LoadDatabaseConfig(name, profile, &path)) return nullptr;
  auto model = std::make_shared<const DatabaseModel>(DB_CreateTableByMappings(profile, path));
  SetActiveDatabase(model);
  return model;
}

}  // namespace

std::shared_ptr<const DatabaseModel> ActiveDatabase() {
  std::lock_guard<std::mutex> lock(model_mutex);
  return model_in_force;
}

void SetActiveDatabase(std::shared_ptr<const DatabaseModel> model) {
  std::lock_guard<std::mutex> lock(model_mutex);
  model_in_force = std::move(model);
}

int LoadActiveDatabase(const std::string& name) { return LoadModel(name) ? 1 : 0; }

// Clients name the profile; only its file name counts, so a name can never reach a file
// outside the "Database" folder.
std::shared_ptr<const DatabaseModel> DatabaseForProfile(const std::string& name) {
  const std::string profile_name = ProfileNameOf(name);
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  if (model && !model->path.empty() && fs::EqualsIgnoreCase(ProfileNameOf(model->path), profile_name)) {
    return model;
  }
  return LoadModel(profile_name);
}
