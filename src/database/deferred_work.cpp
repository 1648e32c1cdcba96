// What one attempt at an entry does, by kind. Kinds whose work other subsystems own go
// through GetDeferredWork().
#include "database/deferred_print_list.h"
#include "database/deferred_processor.h"
#include "foundation/process_helpers.h"
#include "reports/report_generation.h"

namespace {

// How long ExecuteProgram is given, in milliseconds.
constexpr int64_t kExecuteWaitMs = 10000;

int RunProgram(const DeferredEntry& entry) {
  // Only a program that could not be started fails the entry; any other result of ExecuteProgram
  // counts as success.
  return ExecuteProgram(entry.data, kExecuteWaitMs) == kExecNotStarted ? kDeferredGeneralError : kDeferredSuccess;
}

int PrintReports(const DeferredEntry& entry) {
  // Each listed report is printed in turn. What PrintReportFile returns is not looked at, so this
  // kind always succeeds.
  for (const std::string& path : PrintListPaths(entry.data)) PrintReportFile(path);
  return kDeferredSuccess;
}

int Delegated(const std::function<int(const DeferredEntry&)>& work, const DeferredEntry& entry, int when_missing) {
  // An empty std::function means no handler is set, and the entry gets `when_missing` without any
  // work being done.
  return work ? work(entry) : when_missing;
}

}  // namespace

DeferredWork& GetDeferredWork() {
  // One table for the whole process, built on first use; a slot left empty makes its kind fail
  // with the code chosen below.
  static DeferredWork work;
  return work;
}

int RunDeferredWork(const DeferredEntry& entry) {
  const DeferredWork& work = GetDeferredWork();
  switch (entry.kind) {
    // With no handler, database-buffer and ERP entries report a connection error, the others a
    // general error, as do unknown kinds.
    case kDeferredDbOemFile: return Delegated(work.database_buffer, entry, kDeferredConnectionError);
    case kDeferredExecute: return RunProgram(entry);
    case kDeferredPrintReports: return PrintReports(entry);
    case kDeferredMakorXml: return Delegated(work.erp_xml, entry, kDeferredConnectionError);
    case kDeferredMakorStatus: return Delegated(work.erp_status, entry, kDeferredConnectionError);
    case kDeferredHttpPost: return Delegated(work.http_post, entry, kDeferredGeneralError);
    case kDeferredEbayUpload: return Delegated(work.ebay_upload, entry, kDeferredGeneralError);
    case kDeferredMarketQuery: return Delegated(work.market_query, entry, kDeferredGeneralError);
    default: return kDeferredGeneralError;
  }
}
