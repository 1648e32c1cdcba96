#include "erp/script_command.h"

int RunScriptCommand(int, char**) { return 2; }

int CheckScriptCommand(int, char**) { return 2; }
