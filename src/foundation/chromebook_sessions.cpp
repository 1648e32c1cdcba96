/*
 * Holds the one process-wide hooks object and forwards calls through it, so an unset hook reads as
 * no session or as no listener.
 */
#include "foundation/chromebook_sessions.h"

ChromebookSessionHooks& GetChromebookSessionHooks() {
  static ChromebookSessionHooks hooks;
  return hooks;
}

std::optional<ChromebookSession> FindChromebookSession(const std::string& address) {
  if (!GetChromebookSessionHooks().lookup) return std::nullopt;
  return GetChromebookSessionHooks().lookup(address);
}

void NotifyChromebookSessionsChanged() {
  if (GetChromebookSessionHooks().changed) GetChromebookSessionHooks().changed();
}
