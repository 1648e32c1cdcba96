/*
 * Turns a server's reservation list into INI text and back, and reads or writes its file under one
 * process-wide timed mutex. Formatting writes a CLIENTS count, then IP, MAC and hex expiry keys
 * for each reservation, numbered by that reservation's own index; parsing walks indices 0 to
 * CLIENTS-1 and looks those keys up.
 */
#include "netboot/reservations.h"

#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/timed_lock.h"
#include "platform/fs.h"

namespace {

std::timed_mutex& ReservationLock() {
  static std::timed_mutex lock;
  return lock;
}

constexpr std::chrono::milliseconds kReservationWait{5000};

}  // namespace

std::string ReservationsPath(int server_index) { return FormatText("config/server_%d_unmanaged.txt", server_index); }

std::string FormatReservations(int subnet_size, const std::vector<Reservation>& reservations) {
  std::string out = FormatText("[SERVER]\nCLIENTS = %d \n", subnet_size);
  for (const Reservation& r : reservations) {
    out += FormatText("CLIENT_%02d_IP  = \"%s\" \n", r.index, IniSafeString(r.address_text).c_str());
    out += FormatText("CLIENT_%02d_MAC = \"%s\" \n", r.index, MacTextColons(r.mac, false).c_str());
    out += FormatText("CLIENT_%02d_EXP = %llX \n", r.index, static_cast<unsigned long long>(r.expiry));
  }
  return out;
}

std::vector<Reservation> ParseReservations(const std::string& text, int subnet_size) {
  std::vector<Reservation> out;
  const char* section = "[SERVER]";
  int32_t clients = 0;
  GetIniValue(text, section, "CLIENTS", clients);
  // A CLIENTS value above the table size is cut to it, so indices beyond the table are never read:
  // CLIENTS = 300 with subnet_size 254 reads indices 0 to 253. A zero or negative count reads
  // none.
  if (clients > subnet_size) clients = subnet_size;
  for (int i = 0; i < clients; ++i) {
    Reservation r;
    r.index = i;
    // An index without an IP key is skipped; a missing or unparsable MAC, or a missing expiry,
    // leaves the Reservation's default in place.
    if (!GetIniValue(text, section, FormatText("CLIENT_%02d_IP", i), r.address_text, 31)) continue;
    std::string mac_text;
    GetIniValue(text, section, FormatText("CLIENT_%02d_MAC", i), mac_text, 31);
    if (auto mac = ParseMac(mac_text)) r.mac = *mac;
    GetIniValue(text, section, FormatText("CLIENT_%02d_EXP", i), r.expiry, kIniHex64);
    out.push_back(r);
  }
  return out;
}

bool WriteReservationsFile(int server_index, const std::string& text) {
  TimedLock lock(ReservationLock(), kReservationWait, "reservation files");
  fs::CreateDirectories("config");
  return fs::SaveText(ReservationsPath(server_index), text);
}

std::string ReadReservationsFile(int server_index) {
  TimedLock lock(ReservationLock(), kReservationWait, "reservation files");
  return LoadSettingsText(ReservationsPath(server_index)).value_or(std::string());
}
