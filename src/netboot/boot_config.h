// The network-boot configuration as files: "config\dhcp.ini" into the server records and
// back, each server's address plan, switch list and reservations, and the boot steps
// "config/bootcfg.ini" of the override folder.
#pragma once

#include <string>

// Reads "config\dhcp.ini" into the server records (cleared first) and the shared settings,
// deletes the override folder's old "config/inetcfg.ini", reads the ports and host name.
void LoadDhcpIni();
// Writes "config\dhcp.ini" from the records; false when it could not be written.
bool SaveDhcpIni();

// The address plan of a server: its switch list (then dhcp.ini is saved), its table of
// Subnet_Size entries (Lower and Upper recomputed), and its reservations.
void LoadSwitchList(int server);
bool SaveSwitchList(int server);
void DHCP_BuildClientTable(int server);
// Loads the reservations into the table; each one kept gets a client-list row "Loaded from
// File". Returns how many were kept.
int LoadServerReservations(int server);
bool SaveServerReservations(int server);

// Rewrites the override folder's "config/bootcfg.ini" from the two check boxes (on: the
// step runs). False without an override folder or when it could not be written.
bool WriteBootSteps(bool driver_injection, bool imaging_injection);
