// Driver lookups of the real server: a client-link client (tests/imaging/driver_link_client.py)
// sends its devices with HB_PARSE_SYSTEM_DEVICES and asks HB_GET_DRIVER_LIST; the index the
// server loaded at start serves the first request, and a package imported through the
// console's driver panel serves the next one without a restart.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "support/console_connection.h"
#include "support/run_command.h"
#include "support/server_peer_test.h"
#include "support/server_process.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kPanelTarget = "/api/panel?name=Device%20Driver%20Configuration";

// One package already in the repository: a Realtek network adapter for x64 Windows 10.
constexpr const char* kIndex =
    "[STATS]\n"
    "DIRECTORIES     = 1\n"
    "PARSED_TIME     = \"00:00:01\"\n"
    "COUNT           = 1\n\n"
    "[DRIVER_0000000]\n"
    "WIM\\Drivers\\Realtek\\1\\rt640x64.inf\n"
    "Realtek\n"
    "PCI \n"
    "65A0B2C0\n"
    "HWIDNUM    = 1\n"
    "x64  | Win10  | PCI\\VEN_10EC&DEV_8168\n"
    "\n";

// A camera package to import: its ID is served for x64 Windows 10.
constexpr const char* kCameraInf =
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "\r\n"
    "[Manufacturer]\r\n"
    "%Mfg% = Logi,NTamd64.10.0\r\n"
    "\r\n"
    "[Logi.NTamd64.10.0]\r\n"
    "%Cam% = CamInstall, USB\\VID_046D&PID_0825\r\n";

constexpr const char* kNic = "PCI\\VEN_10EC&DEV_8168&SUBSYS_86771043&REV_15";
constexpr const char* kCamera = "USB\\VID_046D&PID_0825&MI_00";

class DriverLookupPeerTest : public ServerPeerTest {
 protected:
  std::string Panel() { return Request("GET", kPanelTarget); }
  std::string Run(const std::string& button, const std::string& argument = {}) {
    return Request("POST", std::string(kPanelTarget) + "&command=run&button=" + button + "&argument=" + PercentEncode(argument));
  }

  // The replies of the client script, in order.
  std::vector<std::string> Client(const std::string& arguments) {
    std::string out;
    const std::string command = "python3 " + std::string(HB_SOURCE_DIR) + "/tests/imaging/driver_link_client.py " +
                                std::to_string(server_->LinkPort()) + " " + arguments;
    EXPECT_EQ(RunCommand(command, out), 0) << command << "\n" << out;
    std::vector<std::string> replies;
    const std::string separator = "\n--REPLY--\n";
    for (size_t at = 0, end; (end = out.find(separator, at)) != std::string::npos; at = end + separator.size()) {
      replies.push_back(out.substr(at, end - at));
    }
    return replies;
  }

  // HB_PARSE_SYSTEM_DEVICES under `key` for a client with this serial and these devices (x64,
  // Windows 10, drivers injected at run time): the driver list it gets back.
  std::string LookUp(const std::string& key, const std::string& serial, const std::vector<std::string>& devices) {
    std::string data = "[GENERAL]\r\nSN = \"" + serial + "\"\r\nARCH = \"x64\"\r\nOS = \"Win10\"\r\nCOUNT = " +
                       std::to_string(devices.size()) + "\r\nINJECT_TYPE = 0\r\n\r\n[DEVICES]\r\n";
    for (size_t i = 0; i < devices.size(); ++i) {
      data += "HWID_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " = \"" + devices[i] + "\"\r\n";
    }
    WriteFile("request.ini", data);
    std::vector<std::string> replies = Client("devices " + key + " " + folder_ + "/request.ini");
    EXPECT_EQ(replies.size(), 3u);
    if (replies.size() != 3) return {};
    EXPECT_EQ(replies[0], "1");
    EXPECT_EQ(replies[1], std::to_string(replies[2].size()));
    return replies[2];
  }

};

TEST_F(DriverLookupPeerTest, TheLoadedIndexServesAClientAndAnImportServesTheNextWithoutARestart) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nDRIVERS_RUNTIME   = 1\nHBSERVER_LOGLEVEL = 1\n");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  WriteFile("HBserver/config/driver_files.txt", kIndex);
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  WriteFile("MERVO_override/WIM/Drivers/Realtek/1/rt640x64.inf", "[Version]\r\n");
  WriteFile("source/camera/logicam.inf", kCameraInf);
  WriteFile("source/camera/logicam.sys", "driver");

  ASSERT_NO_FATAL_FAILURE(StartWithConsoleSession());
  ASSERT_TRUE(WaitUntil([&] { return Panel().find("DRIVERS: 1 ") != std::string::npos; })) << Panel();

  // The client's key differs from its serial: the panel names the client by its serial.
  EXPECT_EQ(LookUp("KEY-PEER-1", "SN-PEER-1", {kNic, kCamera}),
            "[GENERAL]\nCOUNT      = 2\n\n\n[DEVICES]\n"
            "HWID_00    = \"" + std::string(kNic) + "\"\nDRIVER_00  = \"WIM\\Drivers\\Realtek\\1\\rt640x64.inf\"\n\n"
            "HWID_01    = \"" + std::string(kCamera) + "\"\nDRIVER_01  = \"\"\n\n");
  EXPECT_TRUE(server_->WaitForLog("WIM\\Drivers\\Realtek\\1\\rt640x64.inf\n\n"));
  // The panel shows the client's devices and its last access.
  const std::string panel = Panel();
  EXPECT_NE(panel.find("SN-PEER-1 (Win10 x64)  at"), std::string::npos) << panel;
  EXPECT_NE(panel.find("<driver needed>"), std::string::npos) << panel;
  EXPECT_NE(panel.find(" Last Access:  SN-PEER-1  at"), std::string::npos) << panel;
  EXPECT_EQ(panel.find("KEY-PEER-1 ("), std::string::npos) << panel;
  // The list was handed out with the answer: once the session has ended, asking for it again
  // gets HB_ERR.
  ASSERT_TRUE(server_->WaitForLog("CMD over... reset loop and beg\n")) << server_->Log();
  EXPECT_EQ(Client("driverlist KEY-PEER-1"), std::vector<std::string>{"10"});

  ASSERT_NE(Run("ADD", folder_ + "/source").find(" 200 "), std::string::npos);
  ASSERT_NE(Panel().find(folder_ + "/source"), std::string::npos);
  ASSERT_NE(Run("START").find(" 200 "), std::string::npos);
  ASSERT_TRUE(WaitUntil([&] { return Panel().find("DRIVERS: 2 ") != std::string::npos; }, 20000)) << Panel();
  EXPECT_TRUE(fs::Exists(folder_ + "/MERVO_override/WIM/Drivers/Logi/2/logicam.inf"));
  std::string index;
  ASSERT_TRUE(fs::ReadFile(folder_ + "/HBserver/config/driver_files.txt", index));
  EXPECT_NE(index.find("WIM\\Drivers\\Logi\\2\\logicam.inf\n"), std::string::npos) << index;
  // The imported folder has left the list.
  EXPECT_TRUE(WaitUntil([&] { return Panel().find(folder_ + "/source") == std::string::npos; }));

  EXPECT_EQ(LookUp("SN-PEER-2", "SN-PEER-2", {kNic, kCamera}),
            "[GENERAL]\nCOUNT      = 2\n\n\n[DEVICES]\n"
            "HWID_00    = \"" + std::string(kNic) + "\"\nDRIVER_00  = \"WIM\\Drivers\\Realtek\\1\\rt640x64.inf\"\n\n"
            "HWID_01    = \"" + std::string(kCamera) + "\"\nDRIVER_01  = \"WIM\\Drivers\\Logi\\2\\logicam.inf\"\n\n");
}

}  // namespace
