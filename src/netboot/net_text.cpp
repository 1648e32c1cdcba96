/*
 * Text helpers for network boot: cutting text to a capacity, printing and parsing MAC addresses,
 * and moving IPv4 addresses between dotted text, four octets and a 32-bit value. The value form
 * keeps the octets in memory order, so Ipv4Value and Ipv4FromValue are exact inverses, and
 * Ipv4Text of a value goes through the octets.
 */
#include "netboot/net_text.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/text_helpers.h"

// Shorter text comes back whole; "abcdef" with capacity 3 gives "abc".
std::string CutText(const std::string& text, size_t capacity) {
  return text.size() > capacity ? text.substr(0, capacity) : text;
}

std::string MacTextColons(const MacAddress& mac, bool upper) {
  // Upper or lower case, the text is 17 characters plus the terminator, well inside 32 bytes.
  char out[32];
  std::snprintf(out, sizeof out, upper ? "%02X:%02X:%02X:%02X:%02X:%02X" : "%02x:%02x:%02x:%02x:%02x:%02x",
                mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return out;
}

std::string MacTextPlain(const MacAddress& mac) {
  char out[16];
  // Twelve digits and the terminator fit the 16 bytes.
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return out;
}

std::optional<MacAddress> ParseMac(const std::string& text) {
  MacAddress mac{};
  // With no colon, only the twelve-digit form is accepted, two digits per byte in order.
  if (text.find(':') == std::string::npos) {
    if (text.size() != 12) return std::nullopt;
    for (size_t i = 0; i < 6; ++i) {
      int hi = HexDigitValue(text[2 * i]);
      int lo = HexDigitValue(text[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      mac[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return mac;
  }
  // With colons, each group takes one or two hex digits, so "1:2:3:a:b:c" is accepted; a third
  // digit in a group stops the group and then fails the colon check.
  size_t at = 0;
  for (size_t i = 0; i < 6; ++i) {
    int value = 0;
    size_t digits = 0;
    while (at < text.size() && HexDigitValue(text[at]) >= 0 && digits < 2) {
      value = value * 16 + HexDigitValue(text[at]);
      ++at;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    mac[i] = static_cast<uint8_t>(value);
    if (i < 5) {
      if (at >= text.size() || text[at] != ':') return std::nullopt;
      ++at;
    }
  }
  // Anything after the sixth group, such as a seventh group or trailing space, rejects the whole
  // text.
  return at == text.size() ? std::optional<MacAddress>(mac) : std::nullopt;
}

bool MacIsZero(const MacAddress& mac) {
  for (uint8_t b : mac) {
    if (b != 0) return false;
  }
  return true;
}

std::optional<Ipv4Octets> ParseIpv4(const std::string& text) {
  Ipv4Octets octets{};
  size_t at = 0;
  for (size_t i = 0; i < 4; ++i) {
    int value = 0;
    size_t digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    octets[i] = static_cast<uint8_t>(value);
    if (i < 3) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
  }
  // A fifth part or trailing character makes "1.2.3.4.5" fail here, after four good octets.
  return at == text.size() ? std::optional<Ipv4Octets>(octets) : std::nullopt;
}

std::string Ipv4Text(const Ipv4Octets& o) {
  char out[20];
  std::snprintf(out, sizeof out, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
  return out;
}

std::string Ipv4Text(uint32_t network_order) { return Ipv4Text(Ipv4FromValue(network_order)); }

uint32_t Ipv4Value(const Ipv4Octets& o) {
  uint32_t v;
  std::memcpy(&v, o.data(), 4);
  return v;
}

Ipv4Octets Ipv4FromValue(uint32_t network_order) {
  Ipv4Octets o;
  std::memcpy(o.data(), &network_order, 4);
  return o;
}
