#include "erp/erp_item_command.h"

int RunErpItemCommand(int, char**) { return 2; }
