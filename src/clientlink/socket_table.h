// The socket table: 300 slots, of which the client link's sessions use 5 to 44. A slot is
// free (0) or in use (1, listening or serving); each use gets a new generation number, so
// that a session abandoned by the supervisor can never release or reach its successor's use.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "clientlink/connection.h"

constexpr int kSlotCount = 300;

// Where the client link listens: the address ("" for all local addresses) and the first of
// its 40 ports. HB_CLIENTLINK_ADDRESS and HB_CLIENTLINK_PORT override the defaults ("",
// 12060), so that tests can run several servers side by side.
struct LinkEndpoint {
  std::string address;
  int first_port = 12060;
};
LinkEndpoint GetLinkEndpoint();

// Starts the network layer: on the first call (before any session exists) marks every slot
// free; on every call finds this host's address. `attempts` below 0 tries up to 45 times,
// a second apart, until an address other than loopback is found; `quiet` drops the trace
// lines. Returns 1 when a non-loopback IPv4 address was found, else 0.
int Talksock_TestbindPort(int attempts, int quiet);
// This host's IPv4 address in dotted form, as the last Talksock_TestbindPort found it.
std::string ThisIP();

// Listens on `port` of the link address and waits for one connection. While a previous
// use still holds the slot, waits for it (100 ms polls, at most 60; a release after 20 or
// more polls still fails). Gives up, with nothing, when the bind, listen or accept fails or
// `cancel` is set. The listener is closed as soon as a connection arrives, so the port
// refuses others until the slot listens again.
std::shared_ptr<Connection> AcceptOnSlot(int slot, int port, const std::atomic<bool>& cancel);

// Ends the slot's current use from outside (the supervisor's restart of a stuck session):
// cancels its connection and frees the slot for a new use.
void CancelSlot(int slot);

// Owner's end of a use: drains and closes `link`, then frees its slot unless the slot was
// given to a newer use meanwhile.
void CloseSlotGracefully(Connection& link);

// Shutdown: cancels every slot's connection and frees every slot.
void CloseAllSlots();
