// erp.ini bytes, the working configuration derived from it, and the start-up load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "erp/erp_settings.h"
#include "erp/market_settings.h"
#include "erp/register_erp.h"
#include "erp/wrapper_script.h"
#include "foundation/hosts.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// The section every kind gets, with the values of `url` and `user` (the rest empty).
std::string KindSection(const std::string& name, const std::string& url, const std::string& user) {
  // Every value line ends with a blank before CR LF, and the section opens with a blank line,
  // matching the bytes FormatErpFile writes.
  return "\r\n[" + name + "]\r\n" +
         "URL      = \"" + url + "\" \r\n"
         "USER     = \"" + user + "\" \r\n"
         "PASSWORD = \"\" \r\n"
         "MISC     = \"\" \r\n"
         "SCRIPT   = \"\" \r\n"
         "FORMAT   = \"\" \r\n";
}

// Starts from the parse of empty text, which supplies a record for every kind, then selects Razor
// by name with override option 2.
ErpFile RazorSelected() {
  ErpFile file = ParseErpFile("");
  file.default_name = "Razor";
  file.override_option = 2;
  file.records[kErpRazor].url = "razor.example";
  file.records[kErpRazor].user = "bench";
  return file;
}

class ErpSettingsTest : public TempFolderTest {
 protected:
  // The override folder here ends in a backslash, yet the tests still find files under
  // MERVO_override/Config, so that separator is accepted.
  void SetUp() override {
    TempFolderTest::SetUp();
    State().override_folder = folder_ + "/MERVO_override\\";
    SetErpWorking(nullptr);
    WriteFile("config/hosts.ini", InstallWrapperScript(folder_));
    LoadHosts();
    // Keeps the installed wrapper script so the Makor cases can put it back after replacing it.
    script_ = ReadFile("tools/makor-wrapper.sh");
  }
  void TearDown() override {
    // hosts.ini is removed before the reload so later tests see none of this fixture's hosts.
    std::remove((folder_ + "/config/hosts.ini").c_str());
    LoadHosts();
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
  std::string script_;
};

TEST(ErpFileTest, FormatsEveryKindInListOrderWithBlankBeforeLineEnds) {
  std::string expected =
      "[ERP]\r\n"
      "DEFAULT  = \"Razor\" \r\n"
      "OVERRIDE = 2 \r\n"
      "\r\n"
      "SCRIPT_STAGE_0 = 0 \r\n"
      "SCRIPT_STAGE_1 = 1 \r\n"
      "SCRIPT_STAGE_2 = 0 \r\n"
      "SCRIPT_STAGE_3 = 1 \r\n"
      "SCRIPT_STAGE_4 = 1 \r\n"
      "SCRIPT_STAGE_5 = 1 \r\n"
      "\r\n"
      "\r\n";
  // Every kind gets a section, in index order. Only Razor carries values, and the last kind is the
  // no-ERP entry.
  for (int k = 0; k < kErpKindCount; ++k) {
    expected += k == kErpRazor ? KindSection("Razor", "razor.example", "bench") : KindSection(ErpKindNames()[k], "", "");
  }
  EXPECT_EQ(FormatErpFile(RazorSelected()), expected);
  EXPECT_EQ(ErpKindNames()[kErpCustom], "Custom");
  EXPECT_EQ(ErpKindNames()[kErpKindCount - 1], "-- NO ERP --");
}

TEST(ErpFileTest, ReadsBackWhatItWrites) {
  ErpFile file = RazorSelected();
  // These stages differ from the formatted defaults (0 1 0 1 1 1), so the round trip is really
  // checked.
  file.stages = {1, 0, 1, 0, 1, 0};
  file.records[kErpScriptApi] = {"Script API", "https://api.example/x", "u", "p w", "m", "Makor Format XML", "a.api"};
  file.records[kErpCustom].url = std::string(80, 'c');  // cut to its 64-byte field
  const ErpFile back = ParseErpFile(FormatErpFile(file));
  EXPECT_EQ(back.default_name, "Razor");
  EXPECT_EQ(back.override_option, 2);
  EXPECT_EQ(back.stages, file.stages);
  EXPECT_EQ(back.records[kErpScriptApi].password, "p w");
  EXPECT_EQ(back.records[kErpScriptApi].script, "a.api");
  EXPECT_EQ(back.records[kErpScriptApi].format, "Makor Format XML");
  // An 80-byte URL comes back 63 bytes long.
  EXPECT_EQ(back.records[kErpCustom].url, std::string(63, 'c'));
  EXPECT_EQ(back.records[kErpFtp].name, "FTP");
  // A second parse and format gives the same bytes, so the format is stable.
  EXPECT_EQ(FormatErpFile(back), FormatErpFile(ParseErpFile(FormatErpFile(back))));
}

TEST(ErpFileTest, CustomCommandLineGetsThePlaceholderOnce) {
  const std::string once = WithDeviceXmlPlaceholder("tools/push.sh -v");
  EXPECT_EQ(once, "tools/push.sh -v <DEVICE_XML>");
  // A command line that already holds the placeholder is returned unchanged.
  EXPECT_EQ(WithDeviceXmlPlaceholder(once), once);
}

struct ConfigureCase {
  const char* name;
  std::string default_name;
  std::string url, user, password, misc;
  int previous_type;
  int type;
  std::function<void(const ErpWorking&)> check;
};

TEST_F(ErpSettingsTest, ConfigureDerivesTypeAndWorkingValues) {
  // previous_type is the type expected to stay when the name selects nothing. Names must match
  // exactly, case included, as the "makor" case shows.
  const std::vector<ConfigureCase> cases = {
      {"lower-case name selects nothing", "makor", "m", "", "", "", kErpRazor, kErpRazor, nullptr},
      {"unknown name keeps the type", "Nothing", "", "", "", "", kErpFtp, kErpFtp, nullptr},
      {"no ERP", "-- NO ERP --", "", "", "", "", kErpRazor, kErpNone, nullptr},
      {"Makor without URL", "Makor", "", "u", "p", "", kErpNone, kErpMakor,
       [](const ErpWorking& w) {
         EXPECT_EQ(w.makor_user, "u");
         EXPECT_EQ(w.makor_api_version, 2);
         EXPECT_EQ(w.makor_override, 3);
       }},
      {"Makor with user only is API 1", "Makor", "", "u", "", "", kErpNone, kErpMakor,
       [](const ErpWorking& w) { EXPECT_EQ(w.makor_api_version, 1); }},
      {"one trailing slash goes", "HTTP POST", "http://h/post/", "u", "p", "", kErpNone, kErpHttpPost,
       [](const ErpWorking& w) {
         EXPECT_EQ(w.http_url, "http://h/post");
         EXPECT_EQ(w.current.url, "http://h/post");
         EXPECT_EQ(w.http_password, "p");
         EXPECT_EQ(w.script_file, "");
       }},
      {"of two slashes one stays", "HTTP POST", "http://h/post//", "", "", "", kErpNone, kErpHttpPost,
       [](const ErpWorking& w) { EXPECT_EQ(w.http_url, "http://h/post/"); }},
      {"Script API", "Script API", "https://s", "su", "sp", "", kErpNone, kErpScriptApi,
       [](const ErpWorking& w) {
         EXPECT_EQ(w.http_url, "https://s");
         EXPECT_EQ(w.script_file, "run.api");
         EXPECT_EQ(w.xml_format, "Standard Format XML");
       }},
      {"Audit Bench takes the Razor account", "Audit Bench", "", "ru", "rp", "", kErpNone, kErpAuditBench,
       [](const ErpWorking& w) {
         EXPECT_EQ(w.razor_user, "ru");
         EXPECT_EQ(w.razor_password, "rp");
         EXPECT_EQ(w.script_file, "");
       }},
      {"FTP with port", "FTP", "ftp.example:2100", "fu", "fp", "in", kErpNone, kErpFtp,
       [](const ErpWorking& w) {
         EXPECT_EQ(w.ftp_host, "ftp.example");
         EXPECT_EQ(w.ftp_port, 2100);
         EXPECT_EQ(w.ftp_folder, "in");
       }},
      {"FTP without port", "FTP", "ftp.example", "", "", "", kErpNone, kErpFtp,
       [](const ErpWorking& w) {
         EXPECT_EQ(w.ftp_host, "ftp.example");
         EXPECT_EQ(w.ftp_port, 21);
       }},
  };
  for (const ConfigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ErpFile file = ParseErpFile("");
    file.default_name = c.default_name;
    file.override_option = 3;
    // Every record gets the same values, so whichever kind the name selects sees them, with format
    // and script already set.
    for (ErpRecord& r : file.records) r = {r.name, c.url, c.user, c.password, c.misc, "Standard Format XML", "run.api"};
    ErpWorking previous;
    previous.type = c.previous_type;
    // "old.api" lets each case show whether script_file becomes run.api (Script API) or is
    // cleared.
    previous.script_file = "old.api";
    // false keeps any outcome box from showing, as the later console test checks.
    const ErpWorking w = ConfigureERP(file, previous, false);
    EXPECT_EQ(w.type, c.type);
    EXPECT_EQ(w.override_option, 3);
    if (c.check) c.check(w);
  }
  // No case in this table ran the Makor wrapper, so no argument file was written.
  EXPECT_FALSE(fs::Exists("wrapper-args.txt"));
}

struct MakorCase {
  const char* name;
  std::string url, user, password;
  const char* canned;  // what the wrapper logs for every step; nullptr: it writes no log
  int outcome;
  std::string message;
  std::string runs;  // the wrapper's argument lines
};

TEST_F(ErpSettingsTest, MakorWrapperConfigurationOutcomes) {
  // The canned wrapper log confirms each step: log level, URI, then account update.
  const std::string all = "Info Log set to info\nURI set to x\nsuccessfully updated\n";
  const std::string error = "Could Not Configure Makor Wrapper!\r\n\r\n";
  // Outcomes run from 0 (no URL) through 4 (no log), with -1 for an unconfirmed step. For example,
  // "password missing" sends /R and /U and stops before /M with outcome 3.
  const std::vector<MakorCase> cases = {
      {"no URL", "", "u", "p", all.c_str(), 0, "Makor not configured!  No URL Provided!", ""},
      {"no account", "makor.example", "", "", all.c_str(), 1, "Makor Successfully Configured in API2 Mode!", ""},
      {"scheme added", "makor.example/api", "u", "p", all.c_str(), 2, "Makor Wrapper Successfully Configured!",
       "args: [/R] [-i]\nargs: [/U] [http://makor.example/api]\nargs: [/M] [u] [p]\n"},
      {"https kept, blanks kept in one argument", "https://makor.example", "a b", "p", all.c_str(), 2,
       "Makor Wrapper Successfully Configured!",
       "args: [/R] [-i]\nargs: [/U] [https://makor.example]\nargs: [/M] [a b] [p]\n"},
      {"password missing", "http://m", "u", "", all.c_str(), 3, error + "Missing User Name or Password!",
       "args: [/R] [-i]\nargs: [/U] [http://m]\n"},
      {"no log", "http://m", "u", "p", nullptr, 4, error + "Configuration results not returned!", ""},
      {"URI not confirmed", "http://m", "u", "p", "Info Log set to info\n", -1,
       error + "Configuration attempt returned an Error!", "args: [/R] [-i]\nargs: [/U] [http://m]\n"},
      {"account not confirmed", "http://m", "u", "p", "Info Log set to info\nURI set to x\n", -1,
       error + "Configuration attempt returned an Error!",
       "args: [/R] [-i]\nargs: [/U] [http://m]\nargs: [/M] [u] [p]\n"},
  };
  for (const MakorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("wrapper-args.txt");
    // Without a canned log, the wrapper becomes a script that exits 0 and writes nothing, which
    // gives outcome 4.
    WriteFile("tools/makor-wrapper.sh", c.canned ? script_ : "#!/bin/sh\nexit 0\n");
    ::chmod("tools/makor-wrapper.sh", 0755);
    if (c.canned) WriteFile("canned.txt", c.canned);
    ErpFile file = ParseErpFile("");
    file.default_name = "Makor";
    file.records[kErpMakor].url = c.url;
    file.records[kErpMakor].user = c.user;
    file.records[kErpMakor].password = c.password;
    MakorSetup setup;
    // Passing &setup collects the numeric outcome and message that the cases compare.
    const ErpWorking working = ConfigureERP(file, ErpWorking(), false, &setup);
    EXPECT_EQ(working.type, kErpMakor);
    EXPECT_EQ(setup.result, c.outcome);
    EXPECT_EQ(setup.message, c.message);
    EXPECT_EQ(ReadFile("wrapper-args.txt"), c.runs);
  }
}

// ScriptedConsole captures message boxes so the test can count them.
TEST_F(ErpSettingsTest, MakorOutcomeIsShownOnlyWhenAskedAndThePasswordNeverLogged) {
  ScriptedConsole console;
  ErpFile file = ParseErpFile("");
  file.default_name = "Makor";
  file.records[kErpMakor] = {"Makor", "", "buyer", "s3cret", "", "", ""};
  // With the third argument false, the same outcome is logged but no box appears.
  ConfigureERP(file, ErpWorking(), false);
  EXPECT_TRUE(console.Boxes().empty());
  ConfigureERP(file, ErpWorking(), true);
  ASSERT_EQ(console.Boxes().size(), 1u);
  EXPECT_EQ(console.Boxes()[0].title, "Makor API Status");
  EXPECT_EQ(console.Boxes()[0].text, "Makor not configured!  No URL Provided!");
  const std::string log = ReadFile("HBserver.log");
  // The password is logged as ****, and the API version is 2 even though no URL is set.
  EXPECT_NE(log.find("MakorUsername = buyer, MakorPassword = **** -> MakorAPIVersion = 2\n"), std::string::npos);
  EXPECT_NE(log.find("Makor not configured!  No URL Provided!\n"), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

// A missing file and then an empty one both leave the working type and the log untouched.
TEST_F(ErpSettingsTest, LoadOfMissingOrEmptyFileChangesNothingAndLogsNothing) {
  ErpWorking before;
  before.type = kErpRazor;
  SetErpWorking(std::make_shared<const ErpWorking>(before));
  LoadERPSettings();
  WriteFile("MERVO_override/Config/erp.ini", "");
  LoadERPSettings();
  EXPECT_EQ(GetErpWorking()->type, kErpRazor);
  EXPECT_EQ(ReadFile("HBserver.log"), "");
}

TEST_F(ErpSettingsTest, StartUpLoadsBothFilesConfiguresAndLogsTheSelection) {
  ErpFile file = ParseErpFile("");
  file.default_name = "HTTP POST";
  file.stages = {1, 1, 0, 0, 1, 0};
  file.records[kErpHttpPost].url = "https://post.example/in/";
  // SaveErpFile writes exactly FormatErpFile's bytes to MERVO_override/Config/erp.ini.
  ASSERT_TRUE(SaveErpFile(file));
  EXPECT_EQ(ReadFile("MERVO_override/Config/erp.ini"), FormatErpFile(file));
  MarketSettings market;
  // A single price flag in store 1 must show up as store_sum[1] == 1 after the start-up load.
  market.price[1][4] = 1;
  ASSERT_TRUE(SaveMarketSettings(market));

  Parts parts;
  RegisterErpSettings(parts);
  // The registered loader reads both erp.ini and market.ini and configures the working values.
  parts.load_erp_settings();
  EXPECT_EQ(GetErpWorking()->type, kErpHttpPost);
  EXPECT_EQ(GetErpWorking()->http_url, "https://post.example/in");
  EXPECT_EQ(GetMarketSettings().store_sum[1], 1);
  const std::string log = ReadFile("HBserver.log");
  // The trailing slash of the saved URL is gone from both the default URL and the HTTP host, and
  // the six stages print in order.
  EXPECT_NE(log.find("ERP_Default = 7, ERP_Defaultname = HTTP POST, ERP_DefaultURL = https://post.example/in, "
                     "ERP_HTTP_Host = https://post.example/in, MakorURL = \n"
                     "ERP_DoStage_List = 1 / 1 / 0 / 0 / 1 / 0 / \n"
                     "Other scripts: Use Startup (0) ,  Use PostDiag (0) ,\n"
                     "               DrivePre (0) ,  DrivePost (0) \n\n"),
            std::string::npos)
      << log;
}

}  // namespace
