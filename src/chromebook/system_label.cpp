/*
 * Prints a run's device log as a system label with the profile's template, as the end-of-run
 * print_label step.
 */
#include "chromebook/system_label.h"

#include "chromebook/end_of_run.h"
#include "reports/label_printing.h"
#include "reports/label_template.h"

bool QueueChromebookSystemLabel(const std::string& log_path, const RunContext& ctx) {
  return GenerateLabel(log_path, ctx.profile.system_label_template, kLabelSystem);
}

void ProvideChromebookLabelStep() {
  // The context is read when the step runs, so the current USE_CUSTOM_SYSTEM_LABEL decides; the
  // system record and the queue's result go unused.
  ChromebookEndOfRunSteps().print_label = [](const report_system_struct&, const std::string& log_path) {
    RunContext ctx = CurrentRunContext();
    if (ctx.profile.use_custom_system_label) QueueChromebookSystemLabel(log_path, ctx);
  };
}
