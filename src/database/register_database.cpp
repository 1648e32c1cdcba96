/*
 * Wires the database subsystem into start-up in a fixed sequence: DatabaseLibraryInit first, then
 * the profile, remote-query, deferred-queue and upload registrations, and the metrics last.
 */
#include "database/register_database.h"

#include "database/database_metrics.h"
#include "database/db_backend.h"
#include "database/db_export_command.h"
#include "database/deferred_queue.h"
#include "database/remote_query.h"
#include "foundation/parts.h"

void RegisterDatabase(Parts& parts) {
  DatabaseLibraryInit();
  RegisterDatabaseProfiles(parts);
  RegisterRemoteQueries();
  RegisterDeferredQueue(parts);
  RegisterDatabaseUploads();
  AddDatabaseMetrics();
}
