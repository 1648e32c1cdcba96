#include "database/remote_query.h"

void RegisterRemoteQueries() {}
