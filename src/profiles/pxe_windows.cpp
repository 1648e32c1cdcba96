/*
 * Keeps a table from panel commands to window openers, guarded by a mutex. Windows register
 * through SetPxeWindowOpener, and the panel's Run calls OpenPxeWindow.
 */
#include "profiles/pxe_windows.h"

#include <map>
#include <mutex>

namespace {

std::mutex openers_mutex;
std::map<std::string, std::function<void()>> openers;

}  // namespace

void SetPxeWindowOpener(const std::string& command, std::function<void()> open) {
  std::lock_guard<std::mutex> lock(openers_mutex);
  // Registering the same command again replaces its earlier opener.
  openers[command] = std::move(open);
}

bool OpenPxeWindow(const std::string& command) {
  std::function<void()> open;
  {
    std::lock_guard<std::mutex> lock(openers_mutex);
    auto it = openers.find(command);
    if (it == openers.end()) return false;
    // The opener is copied and run after the lock is released, so an opener that registers an
    // opener cannot deadlock.
    open = it->second;
  }
  open();
  return true;
}
