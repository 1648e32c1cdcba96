/*
 * Keeps one DHCP server's table of client entries, one per address of its plan, and decides which
 * entry a MAC gets. Entries below the first dynamic index are reserved for the switches named in
 * the switch plan, and entries from that index up are handed out dynamically. Lookup assigns free
 * entries through a next-free marker. Build clears that marker, and only ScanNextFree searches the
 * whole range again, so no new address is handed out after a Build until a scan has run. Every
 * change of an entry's MAC or expiry bumps the lease generation, which is how callers learn that
 * reservations need saving through ReservationsToSave and ApplyReservations.
 */
#include "netboot/dhcp_pool.h"

#include "foundation/log.h"

namespace {

// Half a day in seconds: a stored reservation is loaded only if its expiry lies within this
// distance of now, before or after.
constexpr int64_t kReservationWindow = 43200;
// This MAC is written into a declined entry, so the entry never matches a real client, and
// UsableMac refuses it as a requester.
const MacAddress kDeclinedMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A MAC that can own an entry: not all zero (a free entry) and not the declined mark.
bool UsableMac(const MacAddress& mac) { return !MacIsZero(mac) && mac != kDeclinedMac; }

// An entry can be handed out only when it has no running lease and no decline mark; a declined
// entry keeps its expiry set until ScanNextFree frees it.
bool IsFree(const DhcpClientEntry& e) { return e.expiry == 0 && e.declined == 0; }

}  // namespace

int DhcpPool::MaxSubnetSize(const Ipv4Octets& server) { return (256 - server[2]) * 255; }

Ipv4Octets DhcpPool::AddressOfIndex(const Ipv4Octets& server, int i) {
  return {server[0], server[1], static_cast<uint8_t>(server[2] + i / 255), static_cast<uint8_t>(i % 255)};
}

void DhcpPool::Build(const Ipv4Octets& server, int subnet_size) {
  // The new table is filled before the lock is taken, so readers are held only for the swap.
  std::vector<DhcpClientEntry> entries(static_cast<size_t>(subnet_size));
  for (int i = 0; i < subnet_size; ++i) {
    Ipv4Octets a = AddressOfIndex(server, i);
    entries[static_cast<size_t>(i)].address = Ipv4Value(a);
    entries[static_cast<size_t>(i)].address_text = Ipv4Text(a);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  server_ = server;
  subnet_size_ = subnet_size;
  entries_ = std::move(entries);
  // Clamps a plan installed before this table existed, so the dynamic range never starts past the
  // table's end.
  if (plan_.first_dynamic_index > subnet_size_) plan_.first_dynamic_index = subnet_size_;
  // With the marker at -1, TakeFreeLocked hands out nothing, so DISCOVER and REQUEST get no new
  // entry until ScanNextFree runs on the new table.
  next_free_ = -1;
  first_scan_done_.store(false);
  lease_generation_.fetch_add(1);
}

void DhcpPool::SetSwitchPlan(const SwitchPlan& plan) {
  std::lock_guard<std::mutex> lock(mutex_);
  plan_ = plan;
  // Before the first Build the size is 0, so the index is kept as given here and clamped later by
  // Build.
  if (subnet_size_ > 0 && plan_.first_dynamic_index > subnet_size_) plan_.first_dynamic_index = subnet_size_;
}

SwitchPlan DhcpPool::GetSwitchPlan() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plan_;
}

std::string DhcpPool::AddressTextLocked(int index) const { return Ipv4Text(AddressOfIndex(server_, index)); }

std::string DhcpPool::LowerText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return AddressTextLocked(plan_.first_dynamic_index);
}

std::string DhcpPool::UpperText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // With an empty table this returns the text of index 0 rather than failing.
  return AddressTextLocked(subnet_size_ > 0 ? subnet_size_ - 1 : 0);
}

int DhcpPool::SubnetSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return subnet_size_;
}

int DhcpPool::FirstDynamicIndex() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plan_.first_dynamic_index;
}

int DhcpPool::NextFree() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_free_;
}

int DhcpPool::FindSwitchLocked(const MacAddress& mac) const {
  for (size_t j = 0; j < plan_.switches.size(); ++j) {
    // An all-zero MAC never matches, so an unset switch record cannot claim a client.
    if (plan_.switches[j].mac == mac && !MacIsZero(mac)) return static_cast<int>(j);
  }
  return -1;
}

int DhcpPool::FindSwitch(const MacAddress& mac) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindSwitchLocked(mac);
}

int DhcpPool::LeaseTime(const MacAddress& mac) {
  std::lock_guard<std::mutex> lock(mutex_);
  int sw = FindSwitchLocked(mac);
  if (sw < 0) return kLeaseSeconds;
  plan_.switches[static_cast<size_t>(sw)].seen = 1;
  return kSwitchLeaseSeconds;
}

// The marker names the first free entry the last scan found. Taking it moves the marker on
// to the next free entry at once, so the index can never be handed to a second MAC.
int DhcpPool::TakeFreeLocked() {
  // No marker means the last scan or take found nothing free, and nothing is taken until the next
  // ScanNextFree.
  if (next_free_ < 0) return -1;
  const int first = plan_.first_dynamic_index;
  const int span = subnet_size_ - first;
  for (int k = 0; k < span; ++k) {
    // Walks the dynamic range in a circle, starting at the marker. Example: first 10, size 20 and
    // marker 15 give span 10 and try 15..19, then 10..14.
    int i = first + (next_free_ - first + k) % span;
    if (IsFree(entries_[static_cast<size_t>(i)])) {
      // The marker moves past the taken index before the lock is released, so the next caller
      // cannot get the same entry.
      AdvanceMarkerLocked(i + 1);
      return i;
    }
  }
  next_free_ = -1;
  return -1;
}

void DhcpPool::AdvanceMarkerLocked(int from) {
  // Searches only forward to the end of the table; a free entry below `from` is found again only
  // by the next ScanNextFree.
  for (int i = from; i < subnet_size_; ++i) {
    if (IsFree(entries_[static_cast<size_t>(i)])) {
      next_free_ = i;
      return;
    }
  }
  next_free_ = -1;
}

int DhcpPool::Lookup(uint32_t key_address, const MacAddress& mac, LookupMode mode, int64_t now) {
  // Read once, so the whole message is logged at one level.
  const int level = log_level_.load();
  std::string log;
  int result = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero MACs and the declined mark never get an entry, and this early return writes no log.
    if (entries_.empty() || !UsableMac(mac)) return -1;
    const int sw = FindSwitchLocked(mac);
    // DISCOVER only holds an entry, for 15 seconds. Every other mode uses the lease length, 86,400
    // seconds for a switch and 300 otherwise, and also marks a switch as seen.
    int time = kHoldSeconds;
    if (mode != LookupMode::kDiscover) {
      time = sw >= 0 ? kSwitchLeaseSeconds : kLeaseSeconds;
      if (sw >= 0) plan_.switches[static_cast<size_t>(sw)].seen = 1;
    }
    if (level >= 2) {
      const char* what = mode == LookupMode::kDiscover ? "    Hold time = %d\n"
                         : sw >= 0                      ? "    Reserve time (Switch) = %d\n"
                                                        : "    Reserve time = %d\n";
      log += FormatText(what, time);
      log += FormatText("    mac %02x:%02x:%02x:%02x:%02x:%02x -> switchidx = %d, switchattached = %d\n", mac[0],
                        mac[1], mac[2], mac[3], mac[4], mac[5], sw, 0);
    }
    const int first = plan_.first_dynamic_index;
    // A switch gets the reserved entry below the first dynamic index whose address text matches
    // its plan address, and never a dynamic one; if none matches, the result stays -1.
    if (sw >= 0) {
      const std::string& ip = plan_.switches[static_cast<size_t>(sw)].ip_text;
      for (int i = 0; i < first; ++i) {
        if (entries_[static_cast<size_t>(i)].address_text == ip) {
          result = i;
          break;
        }
      }
    } else {
      // Any other MAC first gets its own existing non-declined dynamic entry, so a repeated
      // DISCOVER or REQUEST keeps the same address.
      for (int i = first; i < subnet_size_; ++i) {
        const DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
        if (e.declined == 0 && e.mac == mac) {
          result = i;
          break;
        }
      }
      // Only DISCOVER and REQUEST take a new entry; BOOTP and RELEASE only find existing ones.
      if (result < 0 && (mode == LookupMode::kDiscover || mode == LookupMode::kRequest)) {
        result = TakeFreeLocked();
        if (result < 0) {
          // This line is logged at any level; the per-entry dump below appears only from level 1.
          log += FormatText("Could not find an open IP address from .%d to .%d (%d count)\n", first, subnet_size_,
                            subnet_size_ - first);
          if (level >= 1) {
            for (int i = first; i < subnet_size_; ++i) {
              const DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
              const MacAddress& m = e.mac;
              if (e.expiry != 0) {
                log += FormatText("    %3d) expires (%lld) in = %llds,  %02X%02X%02X%02X%02X%02X \n", i,
                                  static_cast<long long>(e.expiry), static_cast<long long>(e.expiry - now), m[0],
                                  m[1], m[2], m[3], m[4], m[5]);
              } else {
                log += FormatText("    %3d) expires (%lld)  %02X%02X%02X%02X%02X%02X \n", i,
                                  static_cast<long long>(e.expiry), m[0], m[1], m[2], m[3], m[4], m[5]);
              }
            }
          }
        }
      } else if (result < 0 && mode == LookupMode::kDecline) {
        // A DECLINE from a MAC that has no entry of its own is matched by the declined address
        // instead.
        for (int i = first; i < subnet_size_; ++i) {
          if (entries_[static_cast<size_t>(i)].address == key_address) {
            result = i;
            break;
          }
        }
      }
    }
    if (result >= 0) {
      DhcpClientEntry& e = entries_[static_cast<size_t>(result)];
      if (level >= 1) {
        log += FormatText("    MAC %s  use index %d .. ip %s\n", MacTextPlain(mac).c_str(), result,
                          e.address_text.c_str());
      }
      if (mode == LookupMode::kDiscover || mode == LookupMode::kRequest) {
        // A PXE block ends when its time has passed, or on a REQUEST from a MAC other than the
        // blocked one; a DISCOVER from another MAC leaves the block in place.
        if (e.pxe_block_until != 0 &&
            (e.pxe_block_until < now || (mode == LookupMode::kRequest && mac != e.pxe_block_mac))) {
          e.pxe_block_until = 0;
        }
        if (e.pxe_block_until == 0) e.pxe_block_mac = MacAddress{};
        // While a block is active and its end is still the expiry, the expiry stays at the block's
        // end; otherwise the lease is renewed to now plus the hold or lease time.
        if (e.pxe_block_until == 0 || e.pxe_block_until != e.expiry) e.expiry = now + time;
        e.mac = mac;
        // Only an idle entry takes a new state, switch or PXE client, and is flagged as changed;
        // later renewals keep the state it already has.
        if (e.state == kEntryIdle) {
          e.state = sw >= 0 ? kEntrySwitch : kEntryPxe;
          e.changed = 1;
        }
        // Counted even when only the expiry moved, as on every DISCOVER, because reservations
        // store the expiry.
        lease_generation_.fetch_add(1);
      } else if (mode == LookupMode::kRelease) {
        const std::string what = FormatText("    MAC %s (index %d/ip %s)  DHCP %s\n", MacTextPlain(mac).c_str(), result,
                                            e.address_text.c_str(),
                                            e.pxe_block_until == 0 ? "RELEASED" : "Release IGNORED");
        if (level >= 1) log += what;
        // A RELEASE of a PXE-blocked entry is ignored, so the block and its expiry survive.
        if (e.pxe_block_until == 0) {
          e.mac = MacAddress{};
          e.expiry = 0;
          lease_generation_.fetch_add(1);
        }
      }
    }
  }
  // Written after the lock is released, so log I/O never delays other pool callers.
  if (!log.empty()) WriteLog(log, 0);
  return result;
}

void DhcpPool::Decline(int index, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An index out of range is ignored without a message.
  if (index < 0 || index >= subnet_size_) return;
  DhcpClientEntry& e = entries_[static_cast<size_t>(index)];
  // The decline mark keeps the entry out of IsFree until ScanNextFree sees the expiry, 300 seconds
  // from now, pass and frees the entry.
  e.declined = 1;
  e.model = "Declined";
  e.progress.clear();
  e.mac = kDeclinedMac;
  e.expiry = now + kDeclineSeconds;
  e.changed = 1;
  lease_generation_.fetch_add(1);
}

bool DhcpPool::DisablePxe(const MacAddress& mac, int64_t until, std::string* address_text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!UsableMac(mac)) return false;
  // Only dynamic entries can be blocked, and the first non-declined entry of this MAC is the one
  // taken.
  for (int i = plan_.first_dynamic_index; i < subnet_size_; ++i) {
    DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
    if (e.declined == 0 && e.mac == mac) {
      e.pxe_block_until = until;
      e.pxe_block_mac = e.mac;
      // Setting the expiry to the block's end is what lets Lookup recognise an active block and
      // keep the expiry instead of renewing it.
      e.expiry = until;
      lease_generation_.fetch_add(1);
      if (address_text != nullptr) *address_text = e.address_text;
      return true;
    }
  }
  return false;
}

int DhcpPool::MakeUnmanagedSwitch(int index, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto refuse = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return -1;
  };
  if (index < 0 || index >= subnet_size_) return refuse("No such client entry");
  if (plan_.switches.size() >= static_cast<size_t>(kMaxSwitches)) {
    return refuse(FormatText("A server can have at most %d switches", kMaxSwitches));
  }
  const int count = static_cast<int>(plan_.switches.size());
  // Switch n, counting from 0, goes to last octet server + n + 1. Example: server o1.o2.o3.1 with
  // 2 switches already gives .4, which is index 4 in the first block.
  const int last_octet = server_[3] + count + 1;
  const int target = last_octet;  // index of o1.o2.o3.x is x in the first third-octet block
  // The target must be at most 254, below the reserved base and inside the table.
  if (last_octet > 254 || target >= plan_.reserved_base || target >= subnet_size_) {
    return refuse("No reserved address is left for another switch");
  }
  DhcpClientEntry& old = entries_[static_cast<size_t>(index)];
  // Nothing has been changed up to this point, so a refusal leaves the plan and the table
  // untouched.
  if (!UsableMac(old.mac)) return refuse("The entry has no client to turn into a switch");
  SwitchRecord sw;
  sw.mac = old.mac;
  sw.ip_text = AddressTextLocked(target);
  plan_.switches.push_back(sw);
  DhcpClientEntry& to = entries_[static_cast<size_t>(target)];
  // The lease moves to the reserved entry. The old entry loses its MAC but keeps state switch and
  // the moved flag.
  to.mac = old.mac;
  to.expiry = old.expiry;
  to.state = kEntrySwitch;
  to.moved = 1;
  to.changed = 1;
  old.mac = MacAddress{};
  old.state = kEntrySwitch;
  old.moved = 1;
  old.changed = 1;
  lease_generation_.fetch_add(1);
  // The new switch's position in the plan list, which equals the count before the push.
  return count;
}

std::vector<std::string> DhcpPool::ScanNextFree(int64_t now) {
  std::vector<std::string> expired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int found = -1;
    for (int i = plan_.first_dynamic_index; i < subnet_size_; ++i) {
      DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
      // A lease expires once its expiry lies strictly before now; declined entries are freed the
      // same way after their 300 seconds.
      if (e.expiry != 0 && e.expiry < now) {
        expired.push_back(e.address_text);
        FreeEntryLocked(e);
      }
      // The first free index after freeing becomes the marker, or -1 when the dynamic range is
      // full.
      if (found < 0 && IsFree(e)) found = i;
    }
    next_free_ = found;
    if (!expired.empty()) lease_generation_.fetch_add(1);
  }
  // Set after the lock is released, and FirstScanDone reads it without the lock.
  first_scan_done_.store(true);
  return expired;
}

// Leaves the PXE block fields and the entry's texts as they are.
void DhcpPool::FreeEntryLocked(DhcpClientEntry& e) {
  e.declined = 0;
  e.expiry = 0;
  e.mac = MacAddress{};
  e.state = kEntryIdle;
  e.changed = 1;
}

int DhcpPool::IndexOfAddress(uint32_t network_order) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < subnet_size_; ++i) {
    if (entries_[static_cast<size_t>(i)].address == network_order) return i;
  }
  return -1;
}

int DhcpPool::IndexOfAddressText(const std::string& text) const {
  auto a = ParseIpv4(text);
  if (!a) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  // Refuses addresses outside the server's first two octets, and last octet 255, which no index
  // maps to.
  if ((*a)[0] != server_[0] || (*a)[1] != server_[1] || (*a)[3] == 255) return -1;
  int index = ((*a)[2] * 255 + (*a)[3]) - server_[2] * 255;
  if (index < 0 || index >= subnet_size_) return -1;
  return index;
}

bool DhcpPool::CopyEntry(int index, DhcpClientEntry& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= subnet_size_) {
    // The output is reset, so a caller that ignores the result never sees stale data.
    out = DhcpClientEntry();
    return false;
  }
  out = entries_[static_cast<size_t>(index)];
  return true;
}

std::vector<DhcpClientEntry> DhcpPool::CopyEntries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

bool DhcpPool::UpdateEntry(int index, const std::function<void(DhcpClientEntry&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= subnet_size_) return false;
  DhcpClientEntry& e = entries_[static_cast<size_t>(index)];
  // The old MAC and expiry are kept to decide afterwards whether the lease changed.
  const MacAddress mac = e.mac;
  const int64_t expiry = e.expiry;
  change(e);
  // The address fields are recomputed from the index, so `change` cannot move an entry to another
  // address; texts are cut to their capacities.
  e.address = Ipv4Value(AddressOfIndex(server_, index));
  e.address_text = AddressTextLocked(index);
  e.model = CutText(e.model, kEntryTextCapacity);
  e.serial_number = CutText(e.serial_number, kEntryTextCapacity);
  e.asset_tag = CutText(e.asset_tag, kEntryTextCapacity);
  e.progress = CutText(e.progress, kEntryProgressCapacity);
  if (e.mac != mac || e.expiry != expiry) lease_generation_.fetch_add(1);
  return true;
}

std::vector<Reservation> DhcpPool::ReservationsToSave(int64_t now) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Reservation> out;
  for (int i = 0; i < subnet_size_; ++i) {
    const DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
    // Only leases still running at `now` are written, reserved indexes included; switch entries
    // are left out whatever their expiry.
    if (e.expiry > now && e.state != kEntrySwitch) out.push_back({i, e.address_text, e.mac, e.expiry});
  }
  return out;
}

std::vector<Reservation> DhcpPool::ApplyReservations(const std::vector<Reservation>& stored, int64_t now) {
  std::vector<Reservation> accepted;
  std::lock_guard<std::mutex> lock(mutex_);
  // Marks the indexes the file names; every unmarked entry is cleared below, PXE block fields
  // included.
  std::vector<bool> has_ip(static_cast<size_t>(subnet_size_), false);
  for (const Reservation& r : stored) {
    if (r.index < 0 || r.index >= subnet_size_) continue;
    DhcpClientEntry& e = entries_[static_cast<size_t>(r.index)];
    // A file from another address plan must not put foreign addresses into this table.
    if (r.address_text != e.address_text) continue;
    has_ip[static_cast<size_t>(r.index)] = true;
    // An expiry outside the window or an unusable MAC clears the entry, but the index still counts
    // as named, so its PXE block fields stay. Example: now = 100000 accepts expiries from 56800 to
    // 143200.
    if (r.expiry < now - kReservationWindow || r.expiry > now + kReservationWindow || !UsableMac(r.mac)) {
      e.expiry = 0;
      e.mac = MacAddress{};
      continue;
    }
    e.mac = r.mac;
    e.expiry = r.expiry;
    accepted.push_back(r);
  }
  for (int i = 0; i < subnet_size_; ++i) {
    if (has_ip[static_cast<size_t>(i)]) continue;
    DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
    e.expiry = 0;
    e.mac = MacAddress{};
    e.pxe_block_until = 0;
    e.pxe_block_mac = MacAddress{};
  }
  // Bumped even when nothing changed.
  lease_generation_.fetch_add(1);
  return accepted;
}

void DhcpPool::ClearReservations(const std::function<bool(const DhcpClientEntry&)>& keep) {
  // The copy and the `keep` calls run without the lock, so `keep` can call other pool members.
  std::vector<DhcpClientEntry> copy = CopyEntries();
  const int first = FirstDynamicIndex();
  std::vector<std::pair<int, MacAddress>> clear;
  for (int i = first; i < static_cast<int>(copy.size()); ++i) {
    if (!keep(copy[static_cast<size_t>(i)])) clear.emplace_back(i, copy[static_cast<size_t>(i)].mac);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [i, mac] : clear) {
    // The table may have been rebuilt smaller since the copy was made.
    if (i >= subnet_size_) continue;
    DhcpClientEntry& e = entries_[static_cast<size_t>(i)];
    if (e.mac != mac) continue;  // handed to another client meanwhile
    e.expiry = 0;
    e.mac = MacAddress{};
    e.pxe_block_until = 0;
    e.pxe_block_mac = MacAddress{};
    e.changed = 1;
  }
  lease_generation_.fetch_add(1);
}
