// The texts of the dispatcher's own replies and requests, as pure functions.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// HB_CURRENTTIME's reply "%x %x %d": the local time as a Windows file time (100-ns units
// since 1601 by the local clock), high and low 32 bits, then the bias in minutes
// (UTC = local time + bias). `utc` is seconds since 1970, `utc_offset` the local offset.
std::string CurrentTimeText(std::time_t utc, long utc_offset_seconds);

// HB_PROTOCOL's reply: "5.0  > 14.2.0.b".
std::string ProtocolText();

// HB_GET_LOGIN_CREDENTIALS' reply: three empty fields.
std::string LoginCredentialsText();

// HB_DISABLE_PXE's "word MAC minutes": the MAC must be exactly 12 hexadecimal digits;
// minutes default to 5 and are held to 0..10,080.
struct PxeSuspension {
  unsigned char mac[6] = {};
  int minutes = 5;
};
std::optional<PxeSuspension> ParseDisablePxe(const std::string& text);
