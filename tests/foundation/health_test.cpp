// What /healthz reports: start-up first, then each check's names in the order added.
#include "foundation/health.h"

#include <gtest/gtest.h>

#include "platform/state.h"

namespace {

using Names = std::vector<std::string>;

// The returned check appends the given names to the list of services not running; an empty list
// means its subsystem is up.
HealthCheck Down(Names names) {
  return [names](Names& out) { out.insert(out.end(), names.begin(), names.end()); };
}

// Cases run in order, each on the checks the earlier ones left. Adding under an existing name
// replaces that check in its original place, so the chromebook names follow the netboot names.
TEST(Health, StartUpFirstThenEachChecksNamesInOrderAndAnAddAgainReplaces) {
  State().started = false;
  AddHealthCheck("hbtest link", Down({"client link"}));
  AddHealthCheck("hbtest netboot", Down({"DHCP server 1", "TFTP server 2"}));
  AddHealthCheck("hbtest chromebook", Down({}));
  struct Case {
    const char* what;
    bool started;
    const char* subsystem;
    Names down;
    Names expected;
  };
  const Case cases[] = {
      {"during start-up", false, nullptr, {}, {"start-up", "client link", "DHCP server 1", "TFTP server 2"}},
      {"after start-up", true, nullptr, {}, {"client link", "DHCP server 1", "TFTP server 2"}},
      {"the link runs again", true, "hbtest link", {}, {"DHCP server 1", "TFTP server 2"}},
      {"a later check keeps its place", true, "hbtest chromebook", {"Chromebook endpoint"},
       {"DHCP server 1", "TFTP server 2", "Chromebook endpoint"}},
      {"every service runs", true, "hbtest netboot", {}, {"Chromebook endpoint"}},
      {"and the last one too", true, "hbtest chromebook", {}, {}},
  };
  for (const Case& c : cases) {
    State().started = c.started;
    if (c.subsystem != nullptr) AddHealthCheck(c.subsystem, Down(c.down));
    EXPECT_EQ(ServicesNotRunning(), c.expected) << c.what;
  }
  State().started = false;
}

}  // namespace
