#include "erp/register_erp.h"

void RegisterErpSettings(Parts&) {}
