// Producers' side of the deferred queue: an entry is stored before the producer answers its
// client, and one that cannot be stored is put in front of the operator instead of vanishing.
#include "database/deferred_queue.h"
#include "database/deferred_waiting.h"
#include "foundation/log.h"

namespace {

constexpr size_t kSourceCapacity = 127;
constexpr size_t kSecondCapacity = 259;

}  // namespace

int AddDeferredEntryTo(DeferredQueue& queue, const DeferredEntry& entry) {
  int position = 0;
  int waiting = 0;
  if (!queue.Add(entry, position, waiting)) {
    WriteLogF(1, "Deferred entry of type %s for %s refused (queue full or not writable): written to the error file\n",
              DeferredErrorName(entry.kind).c_str(), entry.source.c_str());
    RecordUnprocessed(entry, kDeferredGeneralError);
    // The entry is done with here: no processor will ever settle it.
    const DeferredWork& work = GetDeferredWork();
    if (work.settled) work.settled(entry, kDeferredGeneralError);
    return 0;
  }
  WriteLog(FormatText("\n## Adding Deferred entry %d (%d / %s).  %d entries unprocessed\n", position, entry.kind,
                      entry.source.c_str(), waiting) +
               "Data Buffer : " + entry.data + "\n",
           0);
  return 1;
}

int AddDeferredEntry(int kind, const std::string& source, const std::string& second, const std::string& data) {
  DeferredEntry entry{kind, source.substr(0, kSourceCapacity), second.substr(0, kSecondCapacity), data};
  return AddDeferredEntryTo(ServerDeferredQueue(), entry);
}
