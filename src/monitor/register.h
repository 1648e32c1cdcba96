// Puts the system monitor into the program: its start-up entries, its notifications from
// network boot and its client-link services.
#pragma once

#include "foundation/parts.h"

void RegisterMonitor(Parts& parts);
