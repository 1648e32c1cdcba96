// The names the deferred queue writes for its kinds and results in the log and error file.
#include "database/deferred_queue.h"
#include "foundation/log.h"

namespace {

// The first name goes to the error file and the second to the processing log.
struct KindNames {
  const char* error_name;
  const char* log_name;
};

// Rows are indexed by the kind's value, so their order must follow DeferredKind from 0 to 8.
constexpr KindNames kKindNames[] = {
    {"DB_OEMFILE", "DEFERRED BUFFER"},       {"DB_QUERY", "DEFERRED QUERY"},
    {"EXECUTE", "DEFERRED EXECUTE"},         {"PRINT_REPORTS", "DEFERRED REPORT"},
    {"MAKOR_XML", "DEFERRED ERP_XML"},       {"MAKOR_STATUS", "DEFERRED ERP_STATUS"},
    {"HTTP_POST", "DEFERRED ERP_HTTP_POST"}, {"EBAY_UPLOAD", "DEFERRED EBAY_UPLOAD"},
    {"MARKET_QUERY", "DEFERRED MARKET_QUERY"},
};

// Negative kinds and kinds past the table, e.g. 9, fall back to the unknown names instead of
// reading out of range.
bool KnownKind(int kind) { return kind >= 0 && kind < static_cast<int>(std::size(kKindNames)); }

}  // namespace

std::string DeferredErrorName(int kind) {
  return KnownKind(kind) ? kKindNames[kind].error_name : FormatText("UNKNOWN_%d", kind);
}

std::string DeferredLogName(int kind) { return KnownKind(kind) ? kKindNames[kind].log_name : "DEFERRED -unknown-"; }

std::string DeferredResultName(int result) {
  switch (result) {
    case kDeferredSuccess: return "Success";
    case kDeferredConnectionError: return "Connection Error";
    case kDeferredQueryError: return "Query Error";
    case kDeferredGeneralError: return "General Error";
    default: return FormatText("Unknown Err %d", result);
  }
}
