// The endpoint's figures for /metrics and /healthz with the endpoint really listening on
// loopback: devices in a run, and the endpoint named while its mode needs it and it is down.
#include <gtest/gtest.h>

#include <algorithm>

#include "chromebook/endpoint.h"
#include "foundation/health.h"
#include "foundation/hosts.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "platform/process.h"
#include "support/metric_value.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

class EndpointMetricsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    port_ = TestPorts(1);
    WriteFile("config/hosts.ini", "[NETBOOT]\nCHROMEBOOK_PORT = " + std::to_string(port_) + "\n");
    LoadHosts();
    UpdateServerSettings([](ServerSettings& s) {
      s.chromebook = ChromebookSettings();
      s.chromebook.server_ip = "127.0.0.1";
    });
    RegisterChromebook(parts_);
    ClearSlots();
  }

  void TearDown() override {
    // Teardown stops the server before releasing the endpoint, clears the slots and puts the mode
    // back to PXE, so the next test starts from that state.
    StopChromebookServer();
    parts_.release_endpoint();
    ClearSlots();
    Product().active_server.store(kModePxe);
    TempFolderTest::TearDown();
  }

  static void ClearSlots() {
    ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
      for (Slot& slot : slots) slot = Slot();
    });
  }

  // True while the health check lists the Chromebook endpoint among services that are not running.
  static bool EndpointNamed() {
    std::vector<std::string> names = ServicesNotRunning();
    return std::find(names.begin(), names.end(), "Chromebook endpoint") != names.end();
  }

  int port_ = 0;
  Parts parts_;
  ScriptedConsole console_;
};

TEST_F(EndpointMetricsTest, HealthNamesTheEndpointWhileItsModeNeedsItAndItIsDown) {
  // Expected: the endpoint is named only in the Chromebook and Apple modes, and only while it is
  // stopped. PXE mode never needs it.
  struct Case {
    int mode;
    bool started;
    bool named;
  } cases[] = {
      {kModePxe, false, false},       {kModeChromebook, false, true}, {kModeApple, false, true},
      {kModeChromebook, true, false}, {kModeApple, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.started ? " started" : " stopped"));
    Product().active_server.store(c.mode);
    if (c.started) {
      ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
    }
    EXPECT_EQ(EndpointNamed(), c.named);
    // Stopping after each case makes the next case start stopped; the stop reports success even
    // when nothing was started.
    EXPECT_TRUE(StopChromebookServer());
  }
}

TEST_F(EndpointMetricsTest, ADeviceWhoseRunStartedIsInProgress) {
  Product().active_server.store(kModeChromebook);
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  EXPECT_EQ(MetricValue("hbserver_chromebook_devices_in_progress"), 0);
  SpawnResult script = RunProcess({"curl", "-s", "--max-time", "20", "--interface", "127.0.0.5", "-o", "script.txt",
                                   "http://127.0.0.1:" + std::to_string(port_) + "/"},
                                  30000, "curl.out");
  ASSERT_EQ(script.exit_code, 0);
  EXPECT_EQ(MetricValue("hbserver_chromebook_devices_in_progress"), 1);
  // The /metrics figure and the count held by parts_ must agree.
  EXPECT_EQ(MetricValue("hbserver_chromebook_devices_in_progress"), parts_.devices_in_progress());
}

}  // namespace
