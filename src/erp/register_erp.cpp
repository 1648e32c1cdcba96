#include "erp/register_erp.h"

void RegisterErp(Parts& parts) {
  RegisterErpSettings(parts);
  RegisterErpDispatch();
  RegisterScripts();
  RegisterHttpServices();
}
