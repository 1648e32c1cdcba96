// MonitorMarkerThread: every 1.5 seconds tells the clients (through marker files in the
// override folder) whether the monitor and the list view are open, and recomputes every
// slot while the monitor is open.
#pragma once

#include "platform/service.h"

// One pass: "__PANOREL__" and "__LISTVIEW__" written or deleted, the slots recomputed.
void MonitorMarkerPass();
// The thread, one per process; starting it again while it runs does nothing.
Service& MonitorMarkerThread();
