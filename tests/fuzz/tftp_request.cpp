// Any datagram on port 69 or a transfer port: parsed, negotiated, its name mapped.
#include <cstddef>
#include <cstdint>

#include "netboot/tftp_packet.h"
#include "netboot/tftp_path.h"

// Each input is treated as one datagram, and every result is discarded, so only a crash or a
// sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TftpParseReply(data, size);
  TftpRequest request = TftpParseRequest(data, size);
  // The later steps need a request that parsed; a refused request ends the run here.
  if (!request.error.empty()) return 0;
  TftpNegotiated negotiated = TftpNegotiate(request.options, size % 3 == 0 ? 8 : 0);
  TftpBuildOack(negotiated, size);
  std::string path = TftpRequestPath(request.file);
  // Size parity sets the fallback loader's flag, and size % 9 gives the integer for the mapping:
  // size 10 gives true and 1.
  TftpLoader loader = TftpIsLoader(path) ? TftpLearnLoader(path) : TftpLoader{"TFTP\\x64", size % 2 == 0, 9};
  bool bad = false;
  std::string mapped = TFTP_MapPath(path, loader, static_cast<int>(size % 9), TftpImages{"a.wim", "b.wim", ""}, &bad);
  std::string rest;
  TftpUnderRoot(mapped, rest);
  TftpProgressText(mapped, size, size * 2, false);
  return 0;
}
