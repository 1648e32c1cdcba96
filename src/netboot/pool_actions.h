// Operator and client-link actions on the client tables: the temporary PXE block, turning
// a client into a switch, clearing reservations, and removing a server's records.
#pragma once

#include <cstdint>
#include <string>

#include "netboot/net_text.h"

// Blocks network boot for the machine with `mac` on `server` until `until` (seconds since
// 1970): it keeps its address and gets no boot file. False when it holds no entry.
bool DHCP_DisablePXE(int server, const MacAddress& mac, int64_t until);

// Turns the client of `entry_index` into switch number "switch count" of `server`; with
// `save` the switch list and reservations are written. Returns the switch's index, or -1
// with the refusal shown to the operator.
int MakeUnmanagedSwitch(int server, int entry_index, bool save);

// Clears the dynamic entries of every server (with `ping`, only those that do not answer
// or have no lease), rewrites the reservations and reloads the client list. Long: run it
// on a thread of its own.
void PingReservedSystems(bool ping);

// Removes server `index`: later records move up, and their reservation and switch-list
// files are renamed with them (the removed server's are deleted).
void RemoveDhcpServer(int index);
