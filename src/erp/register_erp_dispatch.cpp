// Puts ERP dispatch into the program: the deferred queue's MAKOR_XML and MAKOR_STATUS work,
// the client link's ERP look-ups, the Razor option lists and the Chromebook run's ERP file.
#include <memory>

#include "chromebook/end_of_run.h"
#include "chromebook/run_context.h"
#include "clientlink/services.h"
#include "database/deferred_queue.h"
#include "erp/erp_dispatch.h"
#include "erp/erp_settings.h"
#include "erp/makor_wrapper.h"
#include "erp/register_erp.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "profiles/profile_hooks.h"
#include "reports/report_records.h"
#include "reports/system_export.h"

namespace {

// Maps the working ERP type to the client link's kind; any type other than none, Makor or Razor
// reports kOther. GetErpWorking is read on each call rather than kept here.
ErpKind KindInForce() {
  switch (GetErpWorking()->type) {
    case kErpNone: return ErpKind::kNone;
    case kErpMakor: return ErpKind::kMakor;
    case kErpRazor: return ErpKind::kRazor;
    default: return ErpKind::kOther;
  }
}

// The run's Makor file, written in the ERP style and queued for the ERP in force.
void QueueRunErpFile(const report_system_struct& sys, const std::string&) {
  // With no ERP in force the run writes and queues nothing.
  if (GetErpWorking()->type == kErpNone) return;
  std::string path = ChromebookMakorFilePath(sys, CurrentRunContext());
  ExportOptions options;
  options.system_pricing = HasSystemPrices(sys);
  std::string xml = FormatSystemDocument(sys, false, "", kExportXmlErp, kSelectorErp, options);
  std::string file = fs::Resolve(path);
  // Creates the folder part of the resolved path, up to and including the last '/'; with no '/',
  // npos + 1 wraps to 0 and the prefix is empty.
  fs::CreateDirectories(file.substr(0, file.find_last_of('/') + 1));
  // The entry is queued only after the file is saved, so a failed save leaves the queue untouched.
  if (!fs::SaveText(file, xml)) {
    WriteLogF(1, "Can not write %s\n", path.c_str());
    return;
  }
  // The entry carries the serial number and the unresolved path; the erp_xml work set below later
  // processes it as kDeferredMakorXml.
  AddDeferredEntry(kDeferredMakorXml, sys.serial_number, "", path);
}

}  // namespace

void RegisterErpDispatch() {
  DeferredWork& work = GetDeferredWork();
  // Both queue kinds go to the same processor; only the deferred kind passed tells them apart.
  work.erp_xml = [](const DeferredEntry& e) { return ProcessERPQueueItem(kDeferredMakorXml, e.data, e.source); };
  work.erp_status = [](const DeferredEntry& e) { return ProcessERPQueueItem(kDeferredMakorStatus, e.data, e.source); };

  ClientLinkServices& link = GetClientLinkServices();
  link.erp_kind = KindInForce;
  link.run_makor_wrapper = [](const std::string& run, const std::string& line, const std::string& expected,
                              const std::string& failure, std::string& output) {
    return RunMakorWrapper(run, line, expected, failure, &output);
  };
  // The look-up's return code is dropped: the link gets only the method text, which is empty when
  // no method was read or no Razor ERP is in force, since the look-up clears it first.
  link.razor_erasure_method = [](const std::string& name) {
    std::string method;
    ERP_GetErasureMethod(name, method);
    return method;
  };
  // Only a return of 1 counts as fetched; `name` may come back cleared when the move into
  // Instructions failed.
  link.fetch_instruction_file = [](std::string& name) { return ERP_GetInstructionXML(name) == 1; };

  GetProfileHooks().publish_option_list = PublishOptionList;
  ChromebookEndOfRunSteps().upload_erp = QueueRunErpFile;
}
