// The profile list sits on a share the clients can write: any text must read within its
// bounds, write, and read back to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/ini.h"
#include "profiles/profile_list.h"

namespace {

// What a value reads back as: written up to its first NUL in its safe form, read without
// its outer blanks.
std::string Written(const std::string& value) {
  std::string out = IniSafeString(value.substr(0, value.find('\0')));
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

// A value holding a key name or a header is found in its place; the panel refuses such values.
bool Plain(const std::string& value) {
  return value.find("PROFILE") == std::string::npos && value.find('[') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ProfileList list = ParseProfileList(text);
  if (list.names.size() > static_cast<size_t>(kMaxProfileNames) || list.title.size() > kProfileTitleCapacity) abort();
  for (const std::string& name : list.names) {
    if (name.size() > kProfileNameCapacity) abort();
  }
  if (!Plain(list.title)) return 0;
  ProfileList again = ParseProfileList(FormatProfileList(list));
  if (again.names.size() != list.names.size() || again.enable_selection != list.enable_selection) abort();
  if (again.title != Written(list.title)) abort();
  for (const std::string& name : list.names) {
    if (!Plain(name)) return 0;
  }
  for (size_t i = 0; i < list.names.size(); ++i) {
    if (again.names[i] != Written(list.names[i])) abort();
  }
  return 0;
}
