// What the system monitor reads of the Chromebook endpoint's device runs, and how the endpoint
// tells it that one moved. The endpoint fills the lookup, the monitor the change call, both
// while the program is put together; neither side includes the other.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A copy of one run as the monitor draws it.
struct ChromebookSession {
  std::string address;
  bool in_use = false;
  std::string vendor, model, serial, asset_id;
  std::string status;        // the current stage text
  std::string chassis_type;  // "Chromebook", "Chromebook Tablet", "Chromebook Convertible", ...
};

struct ChromebookSessionHooks {
  // The run of exactly this address; empty: no endpoint. Called with the monitor's lock held,
  // so it only copies out.
  std::function<std::optional<ChromebookSession>(const std::string&)> lookup;
  // A run was taken or changed; called with no lock held.
  std::function<void()> changed;
};

ChromebookSessionHooks& GetChromebookSessionHooks();
// Call the hooks when they are set (none: no session, nothing to tell).
std::optional<ChromebookSession> FindChromebookSession(const std::string& address);
void NotifyChromebookSessionsChanged();
