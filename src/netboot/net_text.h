// Small text forms shared by network boot: fixed-capacity cuts, MAC and IPv4 texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using MacAddress = std::array<uint8_t, 6>;
using Ipv4Octets = std::array<uint8_t, 4>;

// `text` cut to at most `capacity` characters (a fixed text field of capacity + 1 bytes).
std::string CutText(const std::string& text, size_t capacity);

// "%02x:%02x:%02x:%02x:%02x:%02x" (lower case) and "%02X%02X..." (upper case, no colons).
std::string MacTextColons(const MacAddress& mac, bool upper);
std::string MacTextPlain(const MacAddress& mac);
// Six hexadecimal numbers separated by ":" ("%x:%x:%x:%x:%x:%x"), or 12 digits in a row.
std::optional<MacAddress> ParseMac(const std::string& text);
bool MacIsZero(const MacAddress& mac);

// Four decimal octets 0 to 255 separated by dots, nothing else; nothing otherwise.
std::optional<Ipv4Octets> ParseIpv4(const std::string& text);
std::string Ipv4Text(const Ipv4Octets& octets);
// The dotted text of a 32-bit address in network byte order.
std::string Ipv4Text(uint32_t network_order);
// Octets from and to a 32-bit address in network byte order.
uint32_t Ipv4Value(const Ipv4Octets& octets);
Ipv4Octets Ipv4FromValue(uint32_t network_order);
