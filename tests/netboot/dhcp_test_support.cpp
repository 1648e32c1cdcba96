/*
 * Builds DHCP request datagrams, parses reply options, and fakes the server's sockets with
 * StubPacketIo. A test queues datagrams with Queue, the server pulls them through Receive and
 * answers through Send, and the test reads the answers back with Sent, ReplyOptions and
 * FindOption. One mutex guards both lists across threads.
 */
#include "netboot/dhcp_test_support.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <thread>

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // Two hex digits make one byte. A trailing odd digit is dropped, and std::stoi throws on a
  // non-hex pair.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes MakeRequest(int type, const MacAddress& mac, std::map<int, Bytes> options, uint32_t ciaddr, uint32_t giaddr) {
  Bytes p(240, 0);
  p[0] = 1;
  p[1] = 1;
  p[2] = 6;
  p[4] = 0x12;
  p[5] = 0x34;
  // Addresses are copied as given, so they must already be in network order, as Addr returns them.
  std::memcpy(p.data() + 12, &ciaddr, 4);
  std::memcpy(p.data() + 24, &giaddr, 4);
  std::memcpy(p.data() + 28, mac.data(), 6);
  const uint8_t cookie[4] = {99, 130, 83, 99};
  std::memcpy(p.data() + 236, cookie, 4);
  // A negative type omits option 53. Any other type overrides an option 53 passed in.
  if (type >= 0) options[53] = Bytes{static_cast<uint8_t>(type)};
  for (const auto& [code, data] : options) {
    p.push_back(static_cast<uint8_t>(code));
    p.push_back(static_cast<uint8_t>(data.size()));
    p.insert(p.end(), data.begin(), data.end());
  }
  // END, then zero padding up to the 300-byte BOOTP minimum.
  p.push_back(255);
  while (p.size() < 300) p.push_back(0);
  return p;
}

Bytes MakeBsdpInform(const MacAddress& mac, const Bytes& vendor_options) {
  const std::string vendor = "AAPLBSDPC/i386/MacBookPro11,1";
  // Type 8 is INFORM, sent with client address 10.100.1.50.
  return MakeRequest(8, mac, {{60, Bytes(vendor.begin(), vendor.end())}, {43, vendor_options}}, Addr("10.100.1.50"));
}

std::vector<std::pair<int, Bytes>> ReplyOptions(const uint8_t* packet, size_t size) {
  std::vector<std::pair<int, Bytes>> out;
  size_t i = kDhcpOptionsStart;
  while (i < size) {
    int code = packet[i];
    // Pad bytes have no length byte. For 53 1 5 255 the result is {53,{5}}, {255,{}}.
    if (code == 0) {
      ++i;
      continue;
    }
    if (code == 255) {
      out.push_back({255, {}});
      break;
    }
    // A code with no room for its length ends the walk, and a length past the end is clipped to
    // the bytes present.
    if (i + 1 >= size) break;
    size_t length = packet[i + 1];
    out.push_back({code, Bytes(packet + i + 2, packet + std::min(size, i + 2 + length))});
    i += 2 + length;
  }
  return out;
}

bool FindOption(const std::vector<std::pair<int, Bytes>>& options, int code, Bytes* data) {
  for (const auto& [c, d] : options) {
    if (c == code) {
      if (data != nullptr) *data = d;
      return true;
    }
  }
  return false;
}

void StubPacketIo::Queue(const Bytes& bytes, DatagramSource from) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({bytes, from});
}

int StubPacketIo::Receive(int timeout_ms, uint8_t* buffer, size_t capacity, DatagramSource& from) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_.empty()) {
      auto [bytes, source] = queue_.front();
      queue_.erase(queue_.begin());
      size_t n = std::min(capacity, bytes.size());
      std::memcpy(buffer, bytes.data(), n);
      from = source;
      return static_cast<int>(n);
    }
  }
  // With nothing queued, it waits at most 5 ms outside the lock, so Queue is not blocked, and
  // reports 0 bytes.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout_ms, 5)));
  return 0;
}

int StubPacketIo::Send(DhcpSocketKind socket, uint32_t address, uint16_t port, const uint8_t* bytes, size_t size,
                       bool dont_route) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A nonzero send_error is returned and the datagram is not recorded.
  if (send_error != 0) return send_error;
  sent_.push_back({socket, address, port, dont_route, Bytes(bytes, bytes + size)});
  return 0;
}

std::vector<SentDatagram> StubPacketIo::Sent() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

uint32_t Addr(const std::string& text) {
  in_addr a{};
  ::inet_pton(AF_INET, text.c_str(), &a);
  return a.s_addr;
}

// Only the last byte varies, so Mac(1) gives 52:54:00:aa:00:01.
MacAddress Mac(uint8_t last) { return {0x52, 0x54, 0x00, 0xAA, 0x00, last}; }
