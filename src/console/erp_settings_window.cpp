#include "console/erp_settings_window.h"

void RegisterErpSettingsWindow() {}
