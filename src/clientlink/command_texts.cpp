/*
 * Builds the reply texts for the time, protocol and credential commands and parses the
 * PXE-suspension request. None of these functions touches a connection, so each result depends
 * only on its arguments.
 */
#include "clientlink/command_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "foundation/log.h"
#include "foundation/version.h"
#include "netboot/net_text.h"

namespace {

constexpr int kProtocolMajor = 5;
constexpr int kProtocolMinor = 0;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr int kMaxSuspensionMinutes = 10080;

}  // namespace

std::string CurrentTimeText(std::time_t utc, long utc_offset_seconds) {
  int64_t local = static_cast<int64_t>(utc) + utc_offset_seconds;
  // Example: utc 0 with offset 3600 gives local 3600, plus 11644473600 gives 11644477200 seconds,
  // times 10,000,000 gives the 100-ns count.
  uint64_t file_time = static_cast<uint64_t>(local + kSecondsFrom1601To1970) * 10000000ULL;
  // The offset's sign is reversed, so an offset of +3600 s gives a bias of -60.
  int bias = static_cast<int>(-utc_offset_seconds / 60);
  return FormatText("%x %x %d", static_cast<unsigned>(file_time >> 32), static_cast<unsigned>(file_time & 0xFFFFFFFFu),
                    bias);
}

std::string ProtocolText() {
  return FormatText("%d.%d  > %d.%d.%d.%s", kProtocolMajor, kProtocolMinor, kVersionMajor, kVersionMinor,
                    kVersionBuild, kVersionSuffix);
}

std::string LoginCredentialsText() { return FormatText("%s | %s | %s\n", "", "", ""); }

std::optional<PxeSuspension> ParseDisablePxe(const std::string& text) {
  std::istringstream in(text);
  std::string word, mac, minutes;
  // The first word is read but not checked; a text without a MAC gives nullopt.
  if (!(in >> word >> mac)) return std::nullopt;
  in >> minutes;
  // Twelve digits in a row, never the colon form.
  const std::optional<MacAddress> parsed = mac.find(':') == std::string::npos ? ParseMac(mac) : std::nullopt;
  if (!parsed) return std::nullopt;
  PxeSuspension result;
  std::copy(parsed->begin(), parsed->end(), result.mac);
  // A minutes word that starts with neither a digit nor '-' keeps the default of 5; strtol reads
  // only the leading number, so "30x" gives 30.
  if (!minutes.empty() && (std::isdigit(static_cast<unsigned char>(minutes[0])) || minutes[0] == '-')) {
    long value = std::strtol(minutes.c_str(), nullptr, 10);
    // Example: "-4" gives 0, and "20000" is cut to 10080.
    result.minutes = static_cast<int>(value < 0 ? 0 : value > kMaxSuspensionMinutes ? kMaxSuspensionMinutes : value);
  }
  return result;
}
