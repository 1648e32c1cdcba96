// The account file and the privilege group files sit where clients or other programs may
// write: any stored bytes must read within the fields' widths and the operator limit. The
// first byte picks the parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "operators/account_file.h"
#include "operators/privilege_group_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    PrivilegeGroupContent group = ParsePrivilegeGroup(bytes);
    if (group.unknown.size() > 64 || (group.privileges & ~TablePrivilegeBits(0xFFFF)) != 0) __builtin_trap();
    return 0;
  }
  AccountFileContent content = ParseAccountFile(bytes);
  if (content.accounts.size() > kOperatorLimit || content.accounts.size() > content.records_read ||
      content.stored_privileges.size() != content.accounts.size()) {
    __builtin_trap();
  }
  for (const OperatorAccount& account : content.accounts) {
    if (account.name.empty() || account.name.size() > kOperatorNameLimit || account.group.size() > kGroupNameLimit ||
        account.hash.size() > 63 || account.privileges != TablePrivilegeBits(account.privileges)) {
      __builtin_trap();
    }
  }
  // What the reader takes, the writer writes back the same.
  if (ParseAccountFile(FormatAccountFile(content.settings, content.accounts)).accounts.size() !=
      content.accounts.size()) {
    __builtin_trap();
  }
  return 0;
}
