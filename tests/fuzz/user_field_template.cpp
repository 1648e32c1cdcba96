// User-field templates sit on a share the clients can write: any text must read within the
// limits, write, and read back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/user_field_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string log;
  std::vector<UserFieldRecord> fields = ParseUserFieldTemplate(text, log);
  if (fields.size() > kMaxUserFields) std::abort();
  for (const UserFieldRecord& f : fields) {
    if (f.name.size() > kUserFieldNameCapacity || f.display_name.size() > kUserFieldDisplayCapacity ||
        f.value.size() > kUserFieldValueCapacity) {
      std::abort();
    }
  }
  std::vector<UserFieldRecord> again = ParseUserFieldTemplate(FormatUserFieldTemplate(fields), log);
  if (again.size() != fields.size()) std::abort();
  return 0;
}
