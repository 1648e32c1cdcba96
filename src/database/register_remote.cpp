/*
 * Gives the client link its single-statement entry, which always asks for the row answer and drops
 * the status and message.
 */
#include "clientlink/services.h"
#include "database/remote_query.h"

void RegisterRemoteQueries() {
  // HB_GET_DATABASE_FIELD sends the answer; HB_EXECUTE_QUERY discards it.
  GetClientLinkServices().run_database_query = [](const std::string& profile, const std::string& query) {
    int status = 0;
    std::string message;
    return RunRemoteStatement(profile, query, true, status, message);
  };
}
