/*
 * Tests SwitchServerMode. It asks for confirmation in a message box and refuses while devices are
 * in progress. It then drives the endpoint and DHCP hooks in Parts, saves the new mode to the
 * server ini, and updates the menu checks and window title. FakeDevices installs lambdas into the
 * global Parts, so each hook call is recorded rather than acting on devices. ScriptedConsole
 * supplies queued answers and captures the boxes, checks and titles. The fixture resets Parts, the
 * active mode, the title state and the server settings before each test.
 */
#include "foundation/modes.h"

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "platform/clock.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Stands in for the DHCP servers and the Chromebook endpoint, recording what is asked.
struct FakeDevices {
  // start_endpoint sets this flag and only release_endpoint clears it; stop_endpoint leaves it as
  // it is.
  bool endpoint = false;
  int endpoint_mode = -1;
  int in_progress = 0;
  bool dhcp_running = true;
  int dhcp_starts = 0;
  std::vector<std::string> calls;

  // The lambdas capture this, so devices_ has to outlive every call made through Parts. TearDown
  // resets Parts before devices_ is destroyed.
  void Install() {
    Parts& p = GetParts();
    p.endpoint_running = [this] { return endpoint; };
    p.devices_in_progress = [this] { return in_progress; };
    p.start_endpoint = [this](int mode) {
      endpoint = true;
      endpoint_mode = mode;
      calls.push_back("start " + std::to_string(mode));
    };
    p.stop_endpoint = [this] { calls.push_back("stop"); };
    p.release_endpoint = [this] {
      endpoint = false;
      calls.push_back("release");
    };
    p.dhcp_set_autostart_and_running = [this](bool on) { dhcp_running = on; };
    p.save_network_boot_settings = [this] { calls.push_back("save dhcp"); };
    p.dhcp_start = [this] { ++dhcp_starts; };
  }
};

class ModesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // TearDown sets the scale back to 1, so other tests are unaffected.
    SetSleepScale(0.001);
    GetParts() = Parts();
    devices_.Install();
    Product().active_server.store(kModePxe);
    State().minimal_title = false;
    State().version_text.clear();
    UpdateServerSettings([](ServerSettings& st) { st = ServerSettings(); });
  }
  void TearDown() override {
    GetParts() = Parts();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }
  // Reads ACTIVE_SERVER from [SERVER_MODE] in the saved ini. The result stays -1 when there is no
  // saved file or when GetIniValue leaves it unset.
  int SavedMode() {
    int mode = -1;
    auto text = LoadSettingsText(kServerIniPath);
    if (text) GetIniValue(*text, "[SERVER_MODE]", "ACTIVE_SERVER", mode);
    return mode;
  }

  ScriptedConsole console_;
  FakeDevices devices_;
};

TEST_F(ModesTest, CancelKeepsTheModeAndOkSwitchesIt) {
  // With Cancel, one confirmation box is shown, and both the active mode and the saved ini stay as
  // they were.
  console_.Answer(Answer::kCancel);
  SwitchServerMode(kModeChromebook);
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Server Mode change -> Chromebook Server");
  EXPECT_EQ(console_.Boxes()[0].text,
            "This puts HBServer into Chromebook Server mode. In this mode you will no longer be able to process "
            "Laptops, Desktops, Servers or Apple systems.\r\n\r\nPress OK switch modes.");
  EXPECT_EQ(Product().active_server.load(), kModePxe);
  EXPECT_EQ(SavedMode(), -1) << "nothing saved after Cancel";

  console_.Answer(Answer::kOk);
  // On OK the switch to kModeChromebook stops DHCP, starts the endpoint in the new mode, saves the
  // mode and moves the menu check mark.
  SwitchServerMode(kModeChromebook);
  EXPECT_EQ(Product().active_server.load(), kModeChromebook);
  EXPECT_FALSE(devices_.dhcp_running);
  EXPECT_EQ(devices_.endpoint_mode, kModeChromebook);
  EXPECT_EQ(SavedMode(), kModeChromebook);
  EXPECT_TRUE(console_.Checked(10629));
  EXPECT_FALSE(console_.Checked(10628));
  EXPECT_EQ(console_.Title(), "ZPX Erasure Server v14.2.0b  (Chromebook Mode)");
}

TEST_F(ModesTest, TheActiveModeChangesNothing) {
  SwitchServerMode(kModePxe);
  EXPECT_TRUE(console_.Boxes().empty());
  EXPECT_TRUE(devices_.calls.empty());
}

TEST_F(ModesTest, DevicesInProgressRefuseTheSwitch) {
  Product().active_server.store(kModeChromebook);
  // With the endpoint running and two devices in progress, the confirmation box is followed by a
  // refusal box, and the mode stays.
  devices_.endpoint = true;
  devices_.in_progress = 2;
  console_.Answer(Answer::kOk);
  SwitchServerMode(kModeApple);
  ASSERT_EQ(console_.Boxes().size(), 2u);
  EXPECT_EQ(console_.Boxes()[1].title, "Unable to Switch Modes");
  EXPECT_EQ(console_.Boxes()[1].text, "There are still ChromeOS Systems being processed by the server ");
  EXPECT_EQ(Product().active_server.load(), kModeChromebook);

  console_.Answer(Answer::kOk);
  // The refusal holds for a switch back to kModePxe as well.
  SwitchServerMode(kModePxe);
  EXPECT_EQ(console_.Boxes().back().text, "There are still ChromeOS Systems being processed by the server ");
  EXPECT_EQ(Product().active_server.load(), kModeChromebook);
}

TEST_F(ModesTest, BackToPxeStopsTheEndpointAndStartsDhcp) {
  Product().active_server.store(kModeApple);
  devices_.endpoint = true;
  devices_.dhcp_running = false;
  console_.Answer(Answer::kOk);
  // Leaving an endpoint mode for kModePxe stops and then releases the endpoint, saves the network
  // boot settings, and turns DHCP back on with exactly one start.
  SwitchServerMode(kModePxe);
  EXPECT_EQ(devices_.calls, (std::vector<std::string>{"stop", "release", "save dhcp"}));
  EXPECT_TRUE(devices_.dhcp_running);
  EXPECT_EQ(devices_.dhcp_starts, 1);
  EXPECT_EQ(SavedMode(), kModePxe);
}

TEST_F(ModesTest, ChromebookToAppleRestartsTheEndpoint) {
  Product().active_server.store(kModeChromebook);
  devices_.endpoint = true;
  console_.Answer(Answer::kOk);
  // Between two endpoint modes, the endpoint is stopped, released and started again with the new
  // mode number.
  SwitchServerMode(kModeApple);
  EXPECT_EQ(devices_.calls, (std::vector<std::string>{"stop", "release", "start 2"}));
  EXPECT_EQ(Product().active_server.load(), kModeApple);
}

TEST_F(ModesTest, Titles) {
  EXPECT_EQ(MainTitleText(), "ZPX Erasure Server v14.2.0b  (PXE Mode)");
  EXPECT_EQ(StatusTitleText(), "HBserver  v14.2.0b  ->  PXE mode        ");
  // With minimal_title set, both titles show only the major version, a short mode name and the
  // version text.
  State().version_text = "2025.03";
  State().minimal_title = true;
  Product().active_server.store(kModeApple);
  EXPECT_EQ(MainTitleText(), "ZPX Erasure Server v14  (Apple)        (2025.03)");
  EXPECT_EQ(StatusTitleText(), "HBserver  v14    (2025.03)   ->  Apple mode      ");
}

}  // namespace
