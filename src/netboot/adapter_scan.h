// Ties the configured servers to this machine's adapters: adapter mode, link and interface.
#pragma once

#include <functional>
#include <vector>

#include "netboot/adapters.h"

// Enumerates the adapters (logging each), matches every configured server to the adapter
// carrying its Address and keeps the list for the panel. Returns the list.
std::vector<NetAdapter> ScanNetworkAdapters();
// The same without the log lines, for a server waiting for its link. Never runs twice at
// once: a second caller returns false at once.
bool DHCP_Test_Connection();
// The list of the last scan.
std::vector<NetAdapter> LastAdapterScan();

// Replaces the enumeration (tests); an empty function restores the real one.
void SetAdapterSource(std::function<bool(std::vector<NetAdapter>&)> source);
