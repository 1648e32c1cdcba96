#include "imaging/forced_drivers.h"

#include <mutex>

namespace {

std::mutex hook_mutex;
ForcedDriverHook& Hook() {
  static ForcedDriverHook hook;
  return hook;
}

}  // namespace

void SetForcedDriverHook(ForcedDriverHook hook) {
  std::lock_guard<std::mutex> lock(hook_mutex);
  Hook() = std::move(hook);
}

std::optional<ImagingBox> AddForcedDriver(const std::string& inf_path) {
  ForcedDriverHook hook;
  {
    // The hook is called outside the lock: it may show a box or take the Imaging panel's own lock.
    std::lock_guard<std::mutex> lock(hook_mutex);
    hook = Hook();
  }
  if (!hook) return ImagingBox{kSelectionError, kNoSystemSelected};
  return hook(inf_path);
}
