// The database upload steps of the Chromebook end of run and of completed systems.
#include "chromebook/end_of_run.h"
#include "chromebook/run_context.h"
#include "database/db_export_command.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "reports/report_generation.h"
#include "reports/report_records.h"

void RegisterDatabaseUploads() {
  ChromebookEndOfRunSteps().upload_database = [](const report_system_struct& sys, const std::string&) {
    RunContext ctx = CurrentRunContext();
    if (ctx.profile.use_database == 0) return;
    // A copy of a slot nothing was collected for has no serial to key its rows by.
    if (sys.serial_number.empty()) {
      WriteLog("Chromebook_UploadSystemToDatabase - Invalid Report Structure!\n", 1);
      return;
    }
    UploadSystemOrDefer(ctx.profile.database_config_file, sys, nullptr);
  };
  SystemReportHooks().upload_database = [](const report_system_struct& sys) {
    if (GetServerSettings().database_enabled == 0) return;
    UploadSystemOrDefer("", sys, nullptr);
  };
}
