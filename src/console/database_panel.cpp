#include "console/database_panel.h"

void RegisterDatabasePanel() {}
