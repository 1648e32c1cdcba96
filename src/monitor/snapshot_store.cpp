/*
 * Stores a client's snapshot. The picture header and pixels become an in-memory BMP file, shared
 * read-only with the entry, and the texts, counters, contact time and running state are written
 * into the client's entry inside the pool's update call; the monitor then recomputes that address.
 * An address in no server table is ignored.
 */
#include "monitor/snapshot_store.h"

#include <cstdint>
#include <memory>

#include "clientlink/intake_parse.h"
#include "foundation/log.h"
#include "monitor/monitor.h"
#include "netboot/dhcp_server.h"
#include "platform/clock.h"

namespace {

constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;

void Put32(std::string& out, uint32_t v) {
  // Writes the value low byte first, as BMP fields need: 54 becomes the bytes 36 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

std::string EncodeSnapshotBmp(const std::string& header, const std::string& pixels) {
  if (!ValidPictureHeader(header, pixels.size())) return "";
  const uint64_t rows = PictureBytes(header);
  std::string out = "BM";
  // File size is the 14-byte file header plus the 40-byte info header plus the pixel rows; the
  // pixel data starts at offset 54.
  Put32(out, static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + rows));
  Put32(out, 0);
  Put32(out, kFileHeaderSize + kInfoHeaderSize);
  out.append(header, 0, kInfoHeaderSize);
  out.append(pixels, 0, rows);
  return out;
}

void StoreSnapshot(const SnapshotUpdate& update) {
  int server = -1, index = -1;
  if (!FindClientByAddressText(update.address, server, index)) return;
  std::shared_ptr<const std::string> picture;
  std::string bmp = EncodeSnapshotBmp(update.picture_header, update.pixels);
  if (bmp.empty()) {
    WriteLogF(1, "Snapshot of %s has no usable picture (%zu header, %zu pixel bytes); the old one stays\n",
              update.address.c_str(), update.picture_header.size(), update.pixels.size());
  } else {
    picture = std::make_shared<const std::string>(std::move(bmp));
  }
  const int64_t now = DateNow();
  GetDhcpServer(server).Pool().UpdateEntry(index, [&](DhcpClientEntry& e) {
    e.serial_number = CutText(update.first_text, kEntryTextCapacity);
    e.model = CutText(update.second_text, kEntryTextCapacity);
    e.client_values[0] = update.first_number;
    e.client_values[1] = update.second_number;
    e.last_contact = now;
    // A client reporting while starting or running becomes running; from any other state it
    // becomes reporting.
    e.state = e.state == kEntryLinkStarting || e.state == kEntryLinkRunning ? kEntryLinkRunning : kEntryLinkReporting;
    if (picture) e.thumbnail = picture;
    e.changed = 1;
  });
  GetMonitor().RecomputeAddress(update.address);
}
