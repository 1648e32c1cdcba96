// The Chromebook and Apple endpoint: the HTTP listener on SERVER_IP beside HTTP boot, the
// table of 60 slots, the slot timer, the web-results poller and the end-of-run threads.
#pragma once

#include <string>
#include <vector>

#include "chromebook/slot.h"

struct Parts;

// The one table of the process.
SlotTable& ChromebookSlots();

// Starts the endpoint (only in the Chromebook or Apple mode; in another mode it asks for
// the switch instead). True when running.
bool ucChromeStartServer();
// Stops it; true when stopped. The status line becomes "... STOPPED by user".
bool StopChromebookServer();
bool ChromebookServerRunning();
// The panel's status line ("Chromebook Server Status : ...").
std::string ChromebookStatusLine();
// The slot list, header first, as the last timer pass built it.
std::vector<std::string> ChromebookSlotList();
// Clears every slot not in use.
void ClearIdleSlots();
// Starts the end of the run of slot `index` once per run (slot timer, the panel's stop slot).
void LaunchEndOfRun(int index);

// Fills the endpoint's entries of `parts` (start, stop, running, devices in progress, release),
// adds the devices-in-progress gauge and the "Chromebook endpoint" health check (Chromebook
// and Apple modes).
void RegisterChromebook(Parts& parts);
