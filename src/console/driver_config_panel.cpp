#include "console/driver_config_panel.h"

#include "console/panels.h"
#include "imaging/driver_panel.h"

// The model signals its own changes (PanelChanged), throttled while an import reports progress.
void RegisterDriverConfigPanel() { RegisterPanel(kDriverPanelName, {DriverPanelFields, RunDriverPanelCommand}); }
