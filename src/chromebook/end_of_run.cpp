// Chromebook_CreateLogs: the device log, the system XML, the report and the steps of the other
// subsystems for a finished run, from a copy of its slot.
#include "chromebook/end_of_run.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "chromebook/chromebook_report.h"
#include "chromebook/run_result.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "reports/cert_hash.h"
#include "reports/system_export.h"

namespace {

// Calls an end-of-run step only when it is set; an empty step writes one level-1 log line with its
// name and the serial number, and is skipped, so the run's end keeps going with the next step.
template <typename Step>
void RunStep(const Step& step, const char* name, report_system_struct& sys, const std::string& log_path) {
  if (!step) {
    WriteLogF(1, "%s is not available on this server; skipped for SN %s\n", name, sys.serial_number.c_str());
    return;
  }
  step(sys, log_path);
}

// The duration is the tick difference in milliseconds, cut to whole seconds. With no tick function
// it is zero, and a negative difference is also set to zero. For example, 3725000 ms gives 3725 s,
// shown as "01:02:05".
RunEnd EndOfRun(const Slot& slot, const RunContext& ctx) {
  RunEnd end;
  GetDateTimeText(end.time, end.date);
  int64_t seconds = ctx.tick ? (ctx.tick() - slot.start_tick) / 1000 : 0;
  if (seconds < 0) seconds = 0;
  end.duration = FormatText("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return end;
}

void DebugDump(const ChromebookRunRecords& records) {
  const report_system_struct& s = records.sys;
  std::string dump = "System Debug Information:\n";
  dump += FormatText("  Serial Number : %s\n  Manufacturer  : %s\n  Model         : %s\n", s.serial_number.c_str(),
                     s.manufacturer.c_str(), s.product_name.c_str());
  dump += FormatText("  Processor     : %s\n  Memory        : %s\n  Storage       : %s %s %s\n",
                     s.processor.c_str(), s.memory.c_str(), records.storage->manufacturer.c_str(),
                     records.storage->model.c_str(), records.storage->serial.c_str());
  dump += FormatText("  Functional    : %s\n  Cosmetic      : %s\n", s.testing.functional_grade.c_str(),
                     s.testing.cosmetic_grade.c_str());
  WriteLog(dump, 1);
}

}  // namespace

// One step table for the whole process, filled by the subsystems as they are built.
EndOfRunSteps& ChromebookEndOfRunSteps() {
  static EndOfRunSteps steps;
  return steps;
}

// A MAKOR_FILENAME_TYPE of 1 names the file by asset id; any other value names it by serial
// number.
std::string ChromebookMakorFilePath(const report_system_struct& sys, const RunContext& ctx) {
  std::string folder = ExpandTemplate(ctx.override_folder + "/logs/Makor/<YEAR>/<MONTH_STR>");
  if (ctx.profile.makor_filename_type == 1) return folder + "/makor_ID_" + SafeFileName(sys.asset_id) + ".xml";
  return folder + "/makor_" + SafeFileName(sys.serial_number) + ".xml";
}

void Chromebook_CreateLogs(const Slot& snapshot, int index, const RunContext& ctx) {
  // A bad index stops everything before any folder or file is touched.
  if (index < 0 || index >= kSlotCount) {
    WriteLogF(1, "Bad index\n  ABORTING process of Chromtbook_EndOfErasure for idx %d\n", index);
    return;
  }
  const DeviceRecord& r = snapshot.record;
  WriteLogF(1, "\nChromebook_CreateLogs SN: %s  IDX: %d (%p) -- ThreadID %d, Stage %d, Thread %p, Status %s\n",
            r.serial_number.c_str(), index, static_cast<const void*>(&snapshot),
            static_cast<int>(::syscall(SYS_gettid)), snapshot.phase, static_cast<const void*>(&snapshot),
            snapshot.status.c_str());
  // The log folder is created first so that the device log and the system XML can be written into
  // it.
  fs::CreateDirectories(fs::Resolve(ctx.log_folder));

  RunEnd end = EndOfRun(snapshot, ctx);
  ChromebookRunRecords records;
  std::string log;
  BuildChromebookRecords(snapshot, ctx, end, records, log);
  WriteLog(log, 0);

  std::string log_path = DeviceLogPath(records.storage->serial, ctx);
  DeviceLogContent content = BuildChromebookDeviceLog(snapshot, records, ctx, end);
  // The hash is taken over the formatted body, and the record is marked certified only when the
  // device log was written. A failed write leaves both unset for the XML and the later steps.
  if (WriteDeviceLog(log_path, content)) {
    std::string body = FormatDeviceLogBody(content);
    records.storage->stored_hash = LogHashV2OfText(body);
    records.storage->certified = true;
  }
  // The steps are copied once, so this run uses the same set from start to end.
  EndOfRunSteps steps = ChromebookEndOfRunSteps();
  // Pricing first: the prices it puts into the record belong in the XML and the uploads.
  RunStep(steps.market_pricing, "Market pricing", records.sys, log_path);

  std::string xml_path = SystemXmlPath(r.serial_number, ctx);
  records.sys.xml_path = xml_path;
  std::string hash_source = FormatText("%s %s %s", end.date.c_str(), r.serial_number.c_str(),
                                       end.time.substr(0, end.time.rfind(':') - 1).c_str());
  ExportOptions options;
  ComputeShortHash(hash_source, &options.testing_hash);
  options.extra_sections = {ChromebookRunSection(snapshot, end)};
  options.system_pricing = HasSystemPrices(records.sys);
  // A failed save is only logged; the report and the later steps still run.
  std::string xml = FormatSystemDocument(records.sys, false, "", kExportXml, kSelectorErp, options);
  if (!fs::SaveText(fs::Resolve(xml_path), xml)) WriteLogF(1, "Can not write %s\n", xml_path.c_str());

  RunStep(steps.export_bios, "System information export", records.sys, log_path);
  CreateChromebookReport(r.serial_number, log_path, ctx);
  RunStep(steps.run_post_diag_script, "Post diagnostics script", records.sys, log_path);
  // The Makor path is logged only when an ERP step is set to use it.
  if (steps.upload_erp) {
    WriteLogF(1, "ERP file %s\n", ChromebookMakorFilePath(records.sys, ctx).c_str());
  }
  RunStep(steps.upload_erp, "ERP upload", records.sys, log_path);
  RunStep(steps.print_label, "System label printing", records.sys, log_path);
  RunStep(steps.upload_database, "Database upload", records.sys, log_path);
  // The debug dump runs last, so it shows the record after every step has run, pricing included.
  if (ctx.settings.enable_debug) DebugDump(records);
}
