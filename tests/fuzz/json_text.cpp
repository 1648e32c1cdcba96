// Service answers read by text search (JSON_GetValue) and texts masked before logging:
// any bytes must give a bounded result without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/json_helpers.h"
#include "foundation/secret_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t capacity = 1 + data[0] % 64 * 64;
  size_t name_length = data[1] % 16;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string name = input.substr(0, std::min(name_length, input.size()));
  std::string text = input.substr(name.size());
  std::string out;
  if (JSON_GetValue(text, name, out, capacity) && out.size() >= capacity) __builtin_trap();
  MaskSecrets(text);
  return 0;
}
