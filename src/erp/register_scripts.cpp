#include "chromebook/end_of_run.h"
#include "erp/register_erp.h"
#include "erp/script_engine.h"
#include "foundation/log.h"
#include "profiles/product_store.h"
#include "reports/report_records.h"

namespace {

void RunPostDiagScript(const report_system_struct& sys, const std::string&) {
  std::shared_ptr<const ProductSettings> settings = GetProductSettings();
  if (!settings->use_system_post_diag_script) return;
  WriteLog("Running Post Diagnostics Script\n", 0);
  WriteLogF(0, "%s\n", settings->system_post_diag_script.c_str());
  // The script may set user fields; the run's record stays as the other steps read it.
  report_system_struct copy = sys;
  ScriptDevice device;
  device.slot = 0;
  device.system = &copy;
  ParseScript(settings->system_post_diag_script, device);
}

}  // namespace

void RegisterScripts() { ChromebookEndOfRunSteps().run_post_diag_script = RunPostDiagScript; }
