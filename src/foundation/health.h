// What /healthz reports: whether start-up has finished and which enabled services do not
// run. Each subsystem adds one check that names its enabled services that are down.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Appends the names of the subsystem's enabled services that do not run (e.g. "client link",
// "DHCP server 1", "TFTP server 1", "Chromebook endpoint"); appends nothing when all run or
// the service is not enabled in the current mode.
using HealthCheck = std::function<void(std::vector<std::string>& not_running)>;

// Adds the check of `subsystem`; a second add for the same subsystem replaces it.
void AddHealthCheck(const std::string& subsystem, HealthCheck check);
// Every check's names, in the order the checks were added; "start-up" first while start-up
// has not finished.
std::vector<std::string> ServicesNotRunning();
