// Puts the ERP subsystem into the program: settings at start-up, the deferred queue's ERP
// and HTTP POST work, the client link's look-ups, the Chromebook run's ERP and script steps,
// and the uploads figure for /metrics.
#pragma once

#include "foundation/parts.h"

void RegisterErp(Parts& parts);

// The pieces RegisterErp calls, one per unit.
void RegisterErpSettings(Parts& parts);
void RegisterErpDispatch();
void RegisterScripts();
void RegisterHttpServices();
