// The client table of one DHCP server with its address plan, switch list and next-free
// marker. Every member takes the pool's own lock briefly and never does I/O under it;
// readers get copies. Log lines are written after the lock is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "netboot/dhcp_client_entry.h"
#include "netboot/switch_list.h"

enum class LookupMode { kDiscover, kRequest, kDecline, kRelease, kBootp };

constexpr int kHoldSeconds = 15;
constexpr int kLeaseSeconds = 300;
constexpr int kSwitchLeaseSeconds = 86400;
constexpr int kDeclineSeconds = 300;

// One reservation as the file keeps it.
struct Reservation {
  int index = 0;
  std::string address_text;
  MacAddress mac{};
  int64_t expiry = 0;
};

class DhcpPool {
 public:
  // The largest table a server address allows: its third octet up to .255 (exclusive).
  static int MaxSubnetSize(const Ipv4Octets& server);
  // The address of index `i` in the plan of `server`: o1.o2.(o3 + i div 255).(i mod 255).
  static Ipv4Octets AddressOfIndex(const Ipv4Octets& server, int i);

  // Lays out a fresh table of `subnet_size` free entries (DHCP_BuildClientTable); the size
  // must already be within 1..MaxSubnetSize. Keeps the switch plan.
  void Build(const Ipv4Octets& server, int subnet_size);
  // Installs a switch plan (LoadSwitchList), first dynamic index included.
  void SetSwitchPlan(const SwitchPlan& plan);
  SwitchPlan GetSwitchPlan() const;
  // Lower and Upper of the dynamic range, as texts.
  std::string LowerText() const;
  std::string UpperText() const;
  int SubnetSize() const;
  int FirstDynamicIndex() const;
  int NextFree() const;

  void SetLogLevel(int level) { log_level_.store(level); }

  // The entry for a DHCP message (DHCP_LookupClient). DISCOVER and REQUEST assign a free
  // entry to a MAC that has none, and no index is ever given to two MACs. -1: none.
  int Lookup(uint32_t key_address, const MacAddress& mac, LookupMode mode, int64_t now);
  // The switch whose MAC this is, or -1 (DHCP_FindSwitch).
  int FindSwitch(const MacAddress& mac) const;
  // Lease seconds for `mac` (DHCP_LeaseTime): 86,400 for a switch (marked seen), else 300.
  int LeaseTime(const MacAddress& mac);
  // A DHCPDECLINE locks the entry's address for 300 seconds.
  void Decline(int index, int64_t now);
  // Temporary PXE block (DHCP_DisablePXE): false when the MAC holds no entry.
  bool DisablePxe(const MacAddress& mac, int64_t until, std::string* address_text);
  // Turns the client of `index` into the next switch (its address moves to a reserved
  // index): the new switch's index, or -1 with the refusal in `error`.
  int MakeUnmanagedSwitch(int index, std::string* error);

  // One pass of the next-free scan at `now`: frees expired entries and sets the marker.
  // Returns the address texts whose leases expired.
  std::vector<std::string> ScanNextFree(int64_t now);
  bool FirstScanDone() const { return first_scan_done_.load(); }

  // Index by address value, or by address text (four octets, same first two as the
  // server's, 0 <= index < Subnet_Size). -1 when the address is not in the table.
  int IndexOfAddress(uint32_t network_order) const;
  int IndexOfAddressText(const std::string& text) const;

  // Copies for readers; an index out of range gives an empty entry and false.
  bool CopyEntry(int index, DhcpClientEntry& out) const;
  std::vector<DhcpClientEntry> CopyEntries() const;
  // Runs `change` on the entry under the lock (it must not block or do I/O). False when
  // the index is out of range. A change of MAC or expiry counts as a lease change.
  bool UpdateEntry(int index, const std::function<void(DhcpClientEntry&)>& change);

  // Reservations: the entries to write (expiry after `now`, not a switch's), and loading
  // them back. A reservation is taken only for its own computed address and an expiry
  // within 12 hours of `now`; the accepted ones are returned.
  std::vector<Reservation> ReservationsToSave(int64_t now) const;
  std::vector<Reservation> ApplyReservations(const std::vector<Reservation>& stored, int64_t now);
  // Clears dynamic entries for which `keep` (called without the lock) says false.
  void ClearReservations(const std::function<bool(const DhcpClientEntry&)>& keep);

  // Grows whenever an entry's MAC or expiry changes (the reservations must be saved).
  uint64_t LeaseGeneration() const { return lease_generation_.load(); }

 private:
  int FindSwitchLocked(const MacAddress& mac) const;
  int TakeFreeLocked();
  void AdvanceMarkerLocked(int from);
  void FreeEntryLocked(DhcpClientEntry& e);
  std::string AddressTextLocked(int index) const;

  mutable std::mutex mutex_;
  Ipv4Octets server_{};
  int subnet_size_ = 0;
  SwitchPlan plan_;
  int next_free_ = -1;
  std::vector<DhcpClientEntry> entries_;
  std::atomic<int> log_level_{0};
  std::atomic<bool> first_scan_done_{false};
  std::atomic<uint64_t> lease_generation_{0};
};
