#include "console/updates_window_panel.h"

void RegisterUpdatesWindowPanel() {}
