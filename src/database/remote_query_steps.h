// The pieces ZPX_ProcessRemoteQuery and RunRemoteStatement are made of: the profile a client
// names, a client's look-up run on an open connection, and the two buffer forms.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "database/db_backend.h"
#include "database/remote_buffer.h"
#include "database/table_model.h"

// The model of the profile a client names (a plain name; empty: the one in force), loaded
// and put in force when it is another one. Null, with the reason in `message`, when the name
// is refused or the profile cannot be loaded.
std::shared_ptr<const DatabaseModel> RemoteProfileModel(const std::string& name, std::string& message);

// A look-up's answer: the row id and second column of row n. A table without a "recid"
// column gives no row id and `no_recid`.
struct LookupAnswer {
  DbStatus status = DbStatus::kOk;
  std::string row_id, second;
  bool no_recid = false;
  std::string message;
};
LookupAnswer RunLookup(DbConnection& db, const SqlStatement& statement, int n);

// Statuses as the queue counts them: a connection failure outweighs a query error.
int WorseStatus(int a, int b);

// Runs one row's statement of a client's buffer and counts the row once in the database
// uploads figure: done when it ran, failed when the database refused it; not at all when the
// connection was lost (the buffer is tried again). Both buffer forms write through here and
// nowhere else.
DbResult RunBufferRow(DbConnection& db, const std::string& sql);

// Opens the connection a buffer's statements run on, as ZPX_DB_Init does.
using BufferConnector =
    std::function<std::unique_ptr<DbConnection>(const DatabaseProfile&, const std::string& caller, DbResult& failure)>;

// The two buffer forms, on a connection `connect` opens; results as ZPX_ProcessRemoteQuery's.
int ProcessVersion2Buffer(const DatabaseModel& model, const RemoteBuffer& buffer, std::string& message,
                          const BufferConnector& connect);
int ProcessOlderBuffer(const DatabaseModel& model, const std::string& source_serial, const RemoteBuffer& buffer,
                       std::string& message, const BufferConnector& connect);
