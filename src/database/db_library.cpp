// The MySQL client library is set up once for the process before any thread connects, and
// released at exit.
#include <mysql.h>

#include "database/db_backend.h"

void DatabaseLibraryInit() { mysql_library_init(0, nullptr, nullptr); }

void DatabaseLibraryEnd() { mysql_library_end(); }
