// UploadSystemOrDefer: a finished system goes to its database now, or waits in the deferred
// queue as a database buffer when the database cannot be reached.
#include <memory>
#include <string>

#include "database/active_database.h"
#include "database/db_export_command.h"
#include "database/deferred_queue.h"
#include "database/sql_builder.h"
#include "database/write_entry.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "foundation/template_paths.h"
#include "reports/report_records.h"

namespace {

// The profile in force, or the start-up default when none has been loaded yet.
std::shared_ptr<const DatabaseModel> ModelFor(const std::string& profile) {
  if (!profile.empty()) return DatabaseForProfile(profile);
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  if (model != nullptr) return model;
  std::string fallback = GetServerSettings().database_default;
  return fallback.empty() ? nullptr : DatabaseForProfile(fallback);
}

}  // namespace

bool UploadSystemOrDefer(const std::string& profile, const report_system_struct& sys,
                         const report_device_struct* dev) {
  std::shared_ptr<const DatabaseModel> model = ModelFor(profile);
  if (model == nullptr) {
    WriteLogF(1, "No database profile could be loaded; %s not uploaded\n", sys.serial_number.c_str());
    return false;
  }
  std::string name = profile.empty() ? ProfileNameOf(model->path) : profile;
  std::string message;
  DbStatus status = UploadSystem(*model, sys, dev, message);
  if (status == DbStatus::kOk) {
    WriteLogF(1, "%s successfully uploaded to database %s\n", sys.serial_number.c_str(), name.c_str());
    return true;
  }
  DeferredEntry entry{kDeferredDbOemFile, sys.serial_number, name, BuildDatabaseBuffer(*model, sys, dev)};
  if (status == DbStatus::kConnectionError) {
    WriteLogF(1, "%s: database %s cannot be reached (%s); the rows wait in the deferred queue\n",
              sys.serial_number.c_str(), name.c_str(), message.c_str());
    return AddDeferredEntry(entry.kind, entry.source, entry.second, entry.data) == 1;
  }
  // Sent again, the same statements would fail again: the operator gets them in the error file.
  WriteLogF(1, "%s was not written to database %s: %s\n", sys.serial_number.c_str(), name.c_str(), message.c_str());
  RecordUnprocessed(entry, kDeferredQueryError);
  return false;
}
