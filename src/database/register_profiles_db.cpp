#include "database/register_database.h"

void RegisterDatabaseProfiles(Parts&) {}
