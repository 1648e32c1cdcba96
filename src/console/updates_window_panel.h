// The updates window in the console: its model registered as a window page, and menu 4001.
#pragma once

void RegisterUpdatesWindowPanel();
