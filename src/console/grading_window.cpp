#include "console/profile_windows.h"

void RegisterGradingWindow() {}
