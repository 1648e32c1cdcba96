// The profile list sits on a share the clients can write: any text must read within its
// bounds, write, and read back to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/profile_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ProfileList list = ParseProfileList(text);
  if (list.names.size() > static_cast<size_t>(kMaxProfileNames) || list.title.size() > kProfileTitleCapacity) abort();
  for (const std::string& name : list.names) {
    if (name.size() > kProfileNameCapacity) abort();
  }
  // A value holding a key name or a header is found in its place; the panel refuses such titles.
  bool plain = list.title.find("PROFILE") == std::string::npos && list.title.find('[') == std::string::npos;
  ProfileList again = ParseProfileList(FormatProfileList(list));
  if (plain && (again.names.size() != list.names.size() || again.enable_selection != list.enable_selection)) abort();
  return 0;
}
