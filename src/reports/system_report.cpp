// GenerateSystemReport: the automatic report of a system whose results arrived: its logs
// loaded, its documents written, the database told, and the report generator started.
#include <filesystem>
#include <memory>

#include "clientlink/services.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "profiles/product_store.h"
#include "reports/generator_runs.h"
#include "reports/report_collection.h"
#include "reports/system_export.h"
#include "reports/system_report_request.h"

namespace {

// The system the pending entry names; the first loaded one when its serial is not found.
report_system_struct* SystemOf(ReportCollection& collection, const std::string& serial) {
  for (size_t i = 1; i < collection.systems.size(); ++i) {
    if (collection.systems[i]->serial_number == serial || collection.systems[i]->serial == serial) {
      return collection.systems[i].get();
    }
  }
  return collection.systems[1].get();
}

int IndexOf(const ReportCollection& collection, const report_system_struct* sys) {
  for (size_t i = 1; i < collection.systems.size(); ++i) {
    if (collection.systems[i].get() == sys) return static_cast<int>(i);
  }
  return 1;
}

void ApplyResults(const PendingSystem& pending, report_system_struct& sys) {
  auto apply = [](bool given, const std::string& text, TestingStatus::Result& result) {
    if (!given) return;
    result.present = true;
    result.result = text;
  };
  apply(pending.mic_given, pending.mic, sys.testing.microphone);
  apply(pending.spk_given, pending.spk, sys.testing.speaker);
  apply(pending.webcam_given, pending.webcam, sys.testing.webcam);
}

// The system XML (read back by later reports), the Makor file of the month and, without an
// ERP integration, the erpsys file. Each failure is logged by the export.
void WriteSystemDocuments(const ReportCollection& collection, int index, const report_system_struct& sys,
                          const std::string& system_folder, const std::string& serial) {
  const std::string name = fs::CleanNamePart(serial);
  std::string xml_path = sys.xml_path.empty() ? system_folder + "/sysinfo_" + name + ".xml" : sys.xml_path;
  Export_BIOS_Information(&collection, index, xml_path, "", true, kExportXml, 0);
  std::string makor = ReportFolder("logs/Makor/<YEAR>/<MONTH_STR>") + "/makor_" + name + ".xml";
  Export_BIOS_Information(&collection, index, makor, "", true, kExportXmlErp, kSelectorErp);
  if (GetClientLinkServices().erp_kind() != ErpKind::kNone) return;
  const SystemReportSteps& steps = SystemReportHooks();
  std::string format = steps.erp_format ? steps.erp_format() : std::string();
  int style = format.find("Makor Format XML") != std::string::npos ? kExportComponents : kExportXml;
  Export_BIOS_Information(&collection, index, system_folder + "/erpsys_" + name + ".xml", "", true, style, 0);
}

void StartGenerator(const PendingSystem& pending, const std::string& system_folder) {
  std::shared_ptr<const ProductSettings> profile = GetProductSettings();
  if (profile->report_on_completion == 0 || profile->autogenerate_template.empty() || pending.device_count < 1) {
    return;
  }
  WriteLog("AutoGenerate report\n", 0);
  const std::string report_folder = ReportFolder(profile->report_folder);
  fs::CreateDirectories(report_folder);
  // The generator runs on its own; its report is found later by the system's serial.
  ReportGeneratorStart(SystemReportArgs(pending, system_folder, report_folder, profile->autogenerate_template));
}

}  // namespace

SystemReportSteps& SystemReportHooks() {
  static SystemReportSteps steps;
  return steps;
}

bool GenerateSystemReport(const PendingSystem& pending) {
  std::optional<std::string> folder = CheckPendingSystem(pending);
  if (!folder) return false;
  auto collection = std::make_unique<ReportCollection>();
  for (int i = 0; i < pending.device_count && i < 4; ++i) {
    LoadDriveLog(collection.get(), *folder + "/" + pending.devices[i] + ".log", true);
  }
  if (collection->systems.size() < 2) {
    std::string text = FormatText("Problem loading %d log file(s) for system %s\n", pending.device_count,
                                  pending.serial.c_str());
    WriteLog(text, 0);
    GetConsole().Notify("Loading Problem", text);
    return false;
  }
  report_system_struct* sys = SystemOf(*collection, pending.serial);
  ApplyResults(pending, *sys);
  WriteSystemDocuments(*collection, IndexOf(*collection, sys), *sys, *folder, pending.serial);
  const SystemReportSteps& steps = SystemReportHooks();
  if (steps.upload_database) {
    steps.upload_database(*sys);
  } else {
    WriteLogF(1, "Database upload is not available on this server; skipped for SN %s\n", pending.serial.c_str());
  }
  StartGenerator(pending, *folder);
  return true;
}
