// The client list of the network-boot panel ("DHCP/TFTP Systems (%d)"): one row per
// address that DHCP, TFTP or the reservations loader reported, at most 800 rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxClientRows = 800;

struct ClientRow {
  uint32_t address = 0;      // network order
  std::string address_text;  // at most 31 characters
  std::string mac_text;      // at most 31 characters
  std::string expiry_text;   // at most 31 characters
  std::string status_text;   // at most 259 characters
};

// Inserts or updates the row of `address` and the model and progress texts of the entry
// (by `entry_index`, or by address when it is -1) of `server`. `row` -1 finds the row by
// address. The status text names the activity: "<path>\<file> <progress>" gives the entry
// the file as model and the last word as progress. Returns the row, or -1 when the list is
// full (logged once).
int AddIPEntry(int server, int entry_index, int row, uint32_t address, const std::string& address_text,
               const std::string& mac_text, const std::string& expiry_text, const std::string& status_text);

// Copies of the rows, in insertion order.
std::vector<ClientRow> ClientRows();
void ClearClientRows();
// True once after any row changed since the last call (the refresher's rebuild test).
bool TakeClientRowsChanged();
void MarkClientRowsChanged();

// The rows the panel shows for the server at `server_address`: address text within its
// block (up to and including the last dot), and a status showing a percentage for a file
// other than "pxeboot.n12", or containing "Starting".
std::vector<ClientRow> VisibleClientRows(const std::vector<ClientRow>& rows, const std::string& server_address);

// The list's caption, heading and row texts.
std::string ClientListCaption(size_t count);
std::string ClientListHeading();
std::string ClientListLine(const ClientRow& row);
