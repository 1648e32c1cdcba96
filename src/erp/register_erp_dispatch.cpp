#include "erp/register_erp.h"

void RegisterErpDispatch() {}
