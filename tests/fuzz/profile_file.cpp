// Client profiles sit on a share the clients can write: any text must read, write and read
// again without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "profiles/profile_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ProductSettings settings;
  ProfileReadOptions options;
  options.rebuild_sequences = true;
  ParseProductINI(text, settings, options);
  ParseProductINI(FormatProductINI(settings), settings, options);
  return 0;
}
