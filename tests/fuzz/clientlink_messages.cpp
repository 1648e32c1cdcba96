// Client-link input as any client could send it: frame headers, buffer sizes, and the data
// of every upload the server reads into records (labels, file operations, device lists,
// queries, wrapper output, snapshot status lines and pictures, PXE requests).
#include <cstddef>
#include <cstdint>
#include <string>

#include "clientlink/command_texts.h"
#include "clientlink/frame.h"
#include "clientlink/intake_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string data(reinterpret_cast<const char*>(bytes), size);

  // Every 6-byte window as a header: a length comes back only in the frame's range.
  for (size_t at = 0; at + kFrameHeaderSize <= data.size(); at += kFrameHeaderSize) {
    int64_t length = ParseFrameHeader(data.data() + at);
    if (length > kMaxPayload) __builtin_trap();
    if (length >= 0 && FormatFrameHeader(length).size() != static_cast<size_t>(kFrameHeaderSize)) __builtin_trap();
  }
  if (std::optional<int64_t> n = ParseBufferSize(data); n && (*n < 1 || *n > kMaxPayload)) __builtin_trap();

  ParseLabelRequest(data);
  FileOperation op = ParseFileOperation(data);
  if (op.source.size() > 259 || op.destination.size() > 259) __builtin_trap();

  DeviceRequest devices = ParseDeviceRequest(data);
  if (devices.devices.size() > 999) __builtin_trap();
  BuildDriverListText(devices.devices);

  SplitProfileQuery(data);
  if (std::optional<std::string> method = ExtractMakorMethod(data); method && method->size() > 63) __builtin_trap();
  ParseSnapshotStatus(data);
  ValidPictureHeader(data, size / 2);
  TestDocumentPath("acct", data);
  ParseDisablePxe(data);
  return 0;
}
