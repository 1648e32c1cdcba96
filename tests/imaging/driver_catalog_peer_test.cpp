// The driver panel's Update Catalog search against a stand-in catalogue on loopback
// (tests/imaging/catalog_peer.py): a search without results is tried again without its
// SUBSYS part, results are kept in "query.txt" and opened, no results end with "Nada", and a
// catalogue that cannot be reached ends with a log line and a status text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "imaging/driver_panel.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/panel_fields.h"
#include "support/peer_process.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/utf16_text.h"
#include "support/wait_until.h"

namespace {

// Each test runs in a fresh temporary folder, with the Python catalogue peer serving its "web"
// folder, and drives the panel only through RunDriverPanelCommand and DriverPanelFields.
class DriverCatalogPeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Shortens the code's sleeps for these tests; TearDown sets the scale back to 1 so later
    // suites keep their normal timing.
    SetSleepScale(0.01);
    // Called here and again in TearDown so that connection state from another test never carries
    // into this one or out of it.
    ResetInternetAccess();
    // The file the connection test in Connect fetches from the peer, stored as UTF-16LE with a
    // byte-order mark.
    WriteFile("web/software/HTTP_TEST.txt", Utf16LeWithMark("ZPX Network test file"));
    // Start waits for the peer's line beginning "READY " and returns its port; an empty port means
    // the peer never got ready, and the assertion ends the test.
    port_ = peer_.Start({"python3", std::string(HB_SOURCE_DIR) + "/tests/imaging/catalog_peer.py", "--root", "web"},
                        "READY ");
    ASSERT_FALSE(port_.empty());
  }
  void TearDown() override {
    // The peer is stopped only after the panel's worker has finished, so a search still running
    // never meets a closed port.
    EXPECT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
    peer_.Stop();
    ResetInternetAccess();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }
  // Connects through the stand-in's connection test, with the catalogue at `catalog`.
  void Connect(const std::string& catalog) {
    // The download server is always the peer, and only the catalogue address changes, so one test
    // can point it at a port nothing listens on.
    WriteFile("config/hosts.ini", "[HOSTS]\r\nDOWNLOAD_SERVER = \"127.0.0.1:" + port_ + "\"\r\nUPDATE_CATALOG = \"" +
                                      catalog + "\"\r\n");
    LoadHosts();
    LoadInternetSettings();
    // The connection test must report 1 before any search is tried.
    ASSERT_EQ(TestForInternetConnection(true), 1);
  }
  // SEARCH_WEB for `text` through the panel; the status line it ends with.
  std::string SearchWeb(const std::string& text) {
    // Sets the search text, checks that the button can be used, runs it and waits for the worker;
    // STATUS then holds the line the search ended with.
    EXPECT_EQ(RunDriverPanelCommand("set", {{"key", "SEARCH_TEXT"}, {"value", text}}), "");
    const PanelField* button = nullptr;
    std::vector<PanelField> fields = DriverPanelFields();
    button = FindField(fields, "SEARCH_WEB");
    EXPECT_TRUE(button && button->enabled);
    EXPECT_EQ(RunDriverPanelCommand("run", {{"button", "SEARCH_WEB"}}), "");
    EXPECT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
    fields = DriverPanelFields();
    return FindField(fields, "STATUS")->value;
  }

  // Documents() lists, in order, each address or file the panel opened during the test.
  ScriptedConsole console_;
  Peer peer_;
  std::string port_;
};

TEST_F(DriverCatalogPeerTest, ResultsAreKeptInQueryTxtAfterTheRetryWithoutSubsys) {
  Connect("127.0.0.1:" + port_);
  // The full ID finds nothing, so a second query follows without the SUBSYS part, and that query
  // finds the page.
  EXPECT_EQ(SearchWeb("PCI\\VEN_10EC&DEV_8168&SUBSYS_86771043&REV_15"), "Update Catalog results saved in query.txt");
  const std::vector<std::string> opened = console_.Documents();
  // Three documents: the query with SUBSYS, the query without it, and then the saved results.
  ASSERT_EQ(opened.size(), 3u);
  const std::string catalog = "https://127.0.0.1:" + port_ + "/Search.aspx?q=";
  EXPECT_EQ(opened[0].rfind(catalog, 0), 0u) << opened[0];
  EXPECT_NE(opened[0].find("SUBSYS_86771043"), std::string::npos) << opened[0];
  EXPECT_EQ(opened[1].rfind(catalog, 0), 0u) << opened[1];
  EXPECT_EQ(opened[1].find("SUBSYS"), std::string::npos) << opened[1];
  EXPECT_EQ(opened[2], fs::Resolve("query.txt"));
  // query.txt holds a newline, the URL that found results, a blank line, and then the page exactly
  // as the peer served it.
  EXPECT_EQ(ReadFile("query.txt"), "\n" + opened[1] +
                                       "\n\n<html><body><table><tr><td>Driver for \\PCI\\VEN_10EC\\DEV_8168</td></tr>"
                                       "</table></body></html>");
  EXPECT_NE(ReadFile("HBserver.log").find("Found\n"), std::string::npos);
  EXPECT_EQ(ReadFile("HBserver.log").find("Nada\n"), std::string::npos);
}

TEST_F(DriverCatalogPeerTest, NoResultsWithoutSubsysEndWithNada) {
  Connect("127.0.0.1:" + port_);
  // This ID has no SUBSYS part to drop, so only one query is made and the search ends there.
  EXPECT_EQ(SearchWeb("PCI\\VEN_FFFF&DEV_0001"), "The Update Catalog has no drivers for PCI\\VEN_FFFF&DEV_0001");
  EXPECT_EQ(console_.Documents().size(), 1u);
  EXPECT_NE(ReadFile("HBserver.log").find("Nada\n"), std::string::npos);
  EXPECT_FALSE(fs::Exists("query.txt"));
}

TEST_F(DriverCatalogPeerTest, ACatalogueThatCannotBeReachedEndsWithAStatusText) {
  // No peer listens on this port: the catalogue cannot be reached, while the connection test to
  // the download server still passes.
  Connect("127.0.0.1:" + std::to_string(TestPorts(1)));
  EXPECT_EQ(SearchWeb("PCI\\VEN_10EC&DEV_8168"), "The Update Catalog could not be reached");
  EXPECT_NE(ReadFile("HBserver.log").find("GetInternetFile : Failed to connect\n"), std::string::npos);
  EXPECT_FALSE(fs::Exists("query.txt"));
}

TEST_F(DriverCatalogPeerTest, APageCutOffByABrokenTransferIsNoPage) {
  Connect("127.0.0.1:" + port_);
  // The peer answers this ID with a transfer that breaks off; a partial page counts as no page,
  // and nothing is saved.
  EXPECT_EQ(SearchWeb("PCI\\VEN_DEAD&DEV_0001"), "The Update Catalog could not be reached");
  EXPECT_NE(ReadFile("HBserver.log").find("GetInternetFile : the transfer broke off\n"), std::string::npos);
  EXPECT_FALSE(fs::Exists("query.txt"));
}

TEST_F(DriverCatalogPeerTest, TheChosenDeviceLineOpensItsCataloguePage) {
  Connect("127.0.0.1:" + port_);
  const std::string refused =
      "Choose a device line of a client's lookup (a hardware ID and its driver) to search the Update Catalog for";
  // Enabled whether or not a line is chosen; only a device line makes a query.
  EXPECT_TRUE(FindField(DriverPanelFields(), "CATALOG_LINE")->enabled);
  // With no line chosen, the button stays enabled but is refused with the prompt text.
  EXPECT_EQ(RunDriverPanelCommand("run", {{"button", "CATALOG_LINE"}}), refused);
  // Four lines: a header, a rule, a blank line, and at index 3 the only device line.
  ShowDriverLookup({"SN1 (Win10 x64)  at 10:00:00 01/02/2024  ->  1 ms  ->   0 matches, 1 missing", std::string(97, '-'),
                    "", "PCI\\VEN_10EC&DEV_8168&SUBSYS_86771043 - <driver needed>"},
                   "");
  for (const char* line : {"0", "1", "2"}) {
    ASSERT_EQ(RunDriverPanelCommand("set", {{"key", "DEVICES"}, {"value", line}}), "");
    EXPECT_EQ(RunDriverPanelCommand("run", {{"button", "CATALOG_LINE"}}), refused) << line;
  }
  EXPECT_TRUE(console_.Documents().empty());
  ASSERT_EQ(RunDriverPanelCommand("set", {{"key", "DEVICES"}, {"value", "3"}}), "");
  EXPECT_TRUE(FindField(DriverPanelFields(), "CATALOG_LINE")->enabled);
  ASSERT_EQ(RunDriverPanelCommand("run", {{"button", "CATALOG_LINE"}}), "");
  ASSERT_EQ(console_.Documents().size(), 1u);
  // The opened query starts with an escaped backslash (%5C) before PCI and leaves out the SUBSYS
  // part that the line held.
  EXPECT_EQ(console_.Documents()[0].rfind("https://127.0.0.1:" + port_ + "/Search.aspx?q=%5CPCI", 0), 0u);
  EXPECT_NE(console_.Documents()[0].find("VEN_10EC"), std::string::npos);
  EXPECT_EQ(console_.Documents()[0].find("SUBSYS"), std::string::npos);
}

}  // namespace
