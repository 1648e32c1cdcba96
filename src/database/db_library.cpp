#include "database/db_backend.h"

void DatabaseLibraryInit() {}
void DatabaseLibraryEnd() {}
