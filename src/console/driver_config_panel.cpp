#include "console/driver_config_panel.h"

void RegisterDriverConfigPanel() {}
