/*
 * Calls each ERP unit's registration in turn, then adds the uploads metric.
 */
#include "erp/register_erp.h"

#include "erp/erp_metrics.h"

void RegisterErp(Parts& parts) {
  RegisterErpSettings(parts);
  RegisterErpDispatch();
  RegisterScripts();
  RegisterHttpServices();
  AddErpMetrics();
}
