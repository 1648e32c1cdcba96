// Statements clients prepare themselves: database buffers (HB_DATABASE_UPLOAD, run from the
// deferred queue) and single statements with or without an answer (HB_GET_DATABASE_FIELD,
// HB_EXECUTE_QUERY), each on the profile the client names.
#pragma once

#include <string>

// ZPX_ProcessRemoteQuery: runs a buffer (version 2 or older) against the profile its
// TEMPLATE names. Returns 0 done, 1 the database could not be reached (retry), 2 a statement
// failed with a query error, -1 no buffer. `message` receives the failure's text. Each row
// statement run counts once in the database uploads figure.
int ZPX_ProcessRemoteQuery(const std::string& source_serial, const std::string& buffer, std::string& message);

// RunRemoteStatement on profile `profile` (loaded as HB_GET_DATABASE_CONFIG loads it):
// runs `sql` as received; with `want_row` returns the first row's id ("%s %s" with a second
// column), "no_recid" when the table has no recid column. `status` 0 ok, 1 connection, 2
// query error.
std::string RunRemoteStatement(const std::string& profile, const std::string& sql, bool want_row, int& status,
                               std::string& message);

// Fills the client link's query entries (HB_GET_DATABASE_FIELD, HB_EXECUTE_QUERY).
void RegisterRemoteQueries();
