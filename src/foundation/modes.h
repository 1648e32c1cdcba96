// Operating modes, titles and the menu items that mirror start-up state.
#pragma once

#include <string>

// The mode change of the Operation Mode menu (0 PXE, 1 Chromebook, 2 Apple).
void SwitchServerMode(int mode);

// The title of `SetMainTitle`, and the status title rewritten at each status change.
std::string MainTitleText();
std::string StatusTitleText();
void SetMainTitle();
void SetStatusTitle();

// "Launch Executable on Startup": flips the setting and the unit's enablement.
void ToggleLaunchOnStartup();

// Mirrors the hbserver.service unit in the Service submenu.
void ShowServiceMenuState();
