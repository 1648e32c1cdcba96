// URL paths as HTTP boot receives them: mapped to a cache path and confined to the TFTP tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "netboot/http_boot.h"
#include "platform/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kArchitectures[] = {0, 6, 9, 11, 255};
  std::string url(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string path = HttpBootMapPath(url, kArchitectures[data[0] % 5], TftpImages{"x86.wim", "x64.wim", ""});
  if (path.size() > 5) fs::ResolveUnder("/nonexistent-hb-fuzz/TFTP", path.substr(5));
  return 0;
}
