#include "netboot/netboot_hooks.h"

NetbootHooks& GetNetbootHooks() {
  static NetbootHooks hooks;
  return hooks;
}
