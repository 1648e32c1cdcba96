/*
 * Connects the deferred queue to the database. Queued buffers run through ZPX_ProcessRemoteQuery,
 * the processor service is registered and started through parts, and client link requests become
 * queue entries.
 */
#include "clientlink/services.h"
#include "database/deferred_processor.h"
#include "database/deferred_queue.h"
#include "database/remote_query.h"
#include "foundation/log.h"

namespace {

// Maps the client link's item enum to the queue's kind numbers; a value outside the enum gives -1.
int KindOf(DeferredItem item) {
  switch (item) {
    case DeferredItem::kPrintReports: return kDeferredPrintReports;
    case DeferredItem::kDbOemFile: return kDeferredDbOemFile;
    case DeferredItem::kMakorStatus: return kDeferredMakorStatus;
    case DeferredItem::kMakorXml: return kDeferredMakorXml;
    case DeferredItem::kHttpPost: return kDeferredHttpPost;
    case DeferredItem::kExecute: return kDeferredExecute;
    case DeferredItem::kMarketQuery: return kDeferredMarketQuery;
  }
  return -1;
}

int RunBuffer(const DeferredEntry& entry) {
  std::string message;
  int result = ZPX_ProcessRemoteQuery(entry.source, entry.data, message);
  // Only failures that carry text are logged; the result code itself goes back to the queue
  // unchanged.
  if (result != kDeferredSuccess && !message.empty()) {
    WriteLogF(1, "Deferred buffer of %s: %s\n", entry.source.c_str(), message.c_str());
  }
  return result;
}

}  // namespace

void RegisterDeferredQueue(Parts& parts) {
  GetDeferredWork().database_buffer = RunBuffer;
  parts.start_deferred_processor = [] { DeferredProcessorService().Start(); };
  AddService(parts, DeferredProcessorService());
  // The client's buffer is text: what follows a NUL was never part of it.
  GetClientLinkServices().queue_deferred = [](DeferredItem item, const std::string& key, const std::string& text,
                                              const std::string& data) {
    // Example: data "abc\0def" is queued as "abc". The request counts as queued only when
    // AddDeferredEntry returns exactly 1.
    return AddDeferredEntry(KindOf(item), key, text, data.substr(0, data.find('\0'))) == 1;
  };
}
