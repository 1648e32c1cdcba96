// The deferred queue: work a client hands over that must not hold up its session (database
// buffers, ERP uploads, report printing, program runs, market queries). Every entry is on
// disk in "Database/DeferredQueue/" before its producer is answered and stays there until
// its work is done, so neither a stop, a crash nor a database that is down loses it.
#pragma once

#include <functional>
#include <string>

#include "foundation/parts.h"

enum DeferredKind {
  kDeferredDbOemFile = 0,
  kDeferredDbQuery = 1,
  kDeferredExecute = 2,
  kDeferredPrintReports = 3,
  kDeferredMakorXml = 4,
  kDeferredMakorStatus = 5,
  kDeferredHttpPost = 6,
  kDeferredEbayUpload = 7,
  kDeferredMarketQuery = 8,
};

// Results of one attempt.
constexpr int kDeferredSuccess = 0;
constexpr int kDeferredConnectionError = 1;
constexpr int kDeferredQueryError = 2;
constexpr int kDeferredGeneralError = -1;

struct DeferredEntry {
  int kind = 0;
  std::string source;  // the client or system the work came from (127 characters)
  std::string second;  // e.g. a file or target name (259 characters)
  std::string data;
};

// Stores an entry durably and wakes the processor. Returns 1 when the entry is on disk;
// 0 when it was refused (queue full or closed, disk failure): it is then written to the
// error file with "General Error" and logged.
int AddDeferredEntry(int kind, const std::string& source, const std::string& second, const std::string& data);

// Appends a failed entry to "Database/UnprocessedErrrors.txt".
void RecordUnprocessed(const DeferredEntry& entry, int result);

// "DB_OEMFILE", "EXECUTE"... ("UNKNOWN_%d" for others) and "DEFERRED BUFFER"...
std::string DeferredErrorName(int kind);
std::string DeferredLogName(int kind);
// "Success", "Connection Error", "Query Error", "General Error", "Unknown Err %d".
std::string DeferredResultName(int result);

// The work of the kinds other subsystems own (database buffers, ERP, HTTP posts, eBay,
// market queries). Each returns an attempt's result; an empty entry stands for work not built
// on this server: kinds 0, 4 and 5 then count as Connection Error (retried), 6 to 8 as
// General Error.
struct DeferredWork {
  std::function<int(const DeferredEntry&)> erp_xml, erp_status, http_post, ebay_upload, market_query;
  std::function<int(const DeferredEntry&)> database_buffer;
  // Told once for each entry the processor is done with, with its last attempt's result:
  // delivered, refused, or given up after its last retry (a database buffer kept for later
  // is not done). Runs on the processor's thread; for an entry the queue could not store,
  // on its producer's thread with General Error.
  std::function<void(const DeferredEntry&, int result)> settled;
};
DeferredWork& GetDeferredWork();

// Puts the queue into the program: the processor thread (start-up and shutdown) and the
// client link's queue entry.
void RegisterDeferredQueue(Parts& parts);
