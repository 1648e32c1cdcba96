// Puts report generation into the program: the client link's automatic and HB_CREATE_PDF reports
// and the service that watches their generator runs.
#include "clientlink/services.h"
#include "foundation/parts.h"
#include "reports/generator_runs.h"
#include "reports/register_reports.h"
#include "reports/report_generation.h"

namespace {

// Results only count when the web test gave them.
PendingSystem PendingOf(const WaitForTestingEntry& entry) {
  PendingSystem pending;
  pending.serial = entry.serial;
  pending.folder = entry.folder;
  pending.device_count = entry.device_count;
  for (int i = 0; i < 4; ++i) pending.devices[i] = entry.devices[i];
  pending.mic = entry.mic;
  pending.spk = entry.spk;
  pending.webcam = entry.webcam;
  pending.mic_given = !entry.mic.empty();
  pending.spk_given = !entry.spk.empty();
  pending.webcam_given = !entry.webcam.empty();
  return pending;
}

}  // namespace

void RegisterReportGeneration(Parts& parts) {
  AddService(parts, ReportGeneratorRuns());
  ClientLinkServices& services = GetClientLinkServices();
  services.generate_system_report = [](const WaitForTestingEntry& entry) { GenerateSystemReport(PendingOf(entry)); };
  services.create_pdf = [](const WaitForTestingEntry& entry) { GenerateSystemReport(PendingOf(entry)); };
}
