/*
 * Collects every diagnostic record of a failed ODBC handle into one DbResult.
 */
#include "database/odbc_diagnostics.h"

#include <algorithm>

#include "database/odbc_text.h"

DbResult OdbcFailure(SQLSMALLINT handle_type, SQLHANDLE handle) {
  DbResult result;
  result.status = DbStatus::kQueryError;
  // Records are numbered from 1. The loop ends at the first record SQLGetDiagRecW does not return.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(handle_type, handle, record, state, &native, text,
                                  SQL_MAX_MESSAGE_LENGTH, &length);
    if (!SQL_SUCCEEDED(rc)) break;
    std::string state_text = FromOdbcText(state, 5);
    if (record == 1) {
      result.error_number = static_cast<unsigned>(native);
      if (state_text.rfind("08", 0) == 0) result.status = DbStatus::kConnectionError;
    }
    if (!result.message.empty()) result.message += "\n";
    // length is the message's full length and can exceed the buffer. kept clamps it to what was
    // written, leaving room for the terminator.
    size_t kept = std::min<size_t>(length, SQL_MAX_MESSAGE_LENGTH - 1);
    result.message += "[" + state_text + "] " + FromOdbcText(text, kept);
  }
  if (result.message.empty()) result.message = "no diagnostic";
  return result;
}
