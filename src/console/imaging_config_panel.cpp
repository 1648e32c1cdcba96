/*
 * Registers the imaging panel's field and command functions under its name.
 */
#include "console/imaging_config_panel.h"

#include "console/panels.h"
#include "imaging/imaging_panel.h"

void RegisterImagingConfigPanel() { RegisterPanel(kImagingPanelName, {ImagingPanelFields, RunImagingPanelCommand}); }
