#include "database/db_export_command.h"

void RegisterDatabaseUploads() {}
