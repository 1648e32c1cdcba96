// Wipe-method files sit on a share the clients can write: any stored bytes must read into a
// method within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "profiles/wipe_method.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  WipeMethod method;
  ParseWipeMethod(WipeFileText(bytes), method);
  if (method.passes.size() > static_cast<size_t>(kMaxWipePasses) || method.title.size() > kWipeTitleCapacity ||
      method.description.size() > kWipeDescriptionCapacity) {
    __builtin_trap();
  }
  return 0;
}
