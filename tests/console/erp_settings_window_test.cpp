/*
 * Tests the window that edits the ERP, method-map and marketplace settings by driving it the way
 * the console does. Each test opens the window in one mode, sends "set" and "run" commands and
 * checks the result in three places: the bytes it writes under the override Config folder, the
 * working ERP configuration, and the panel fields it reports. An empty reply to a command means it
 * was accepted, and text means it was refused. The fixture closes any open window both before and
 * after each test, because a window left open makes the next Open and menu dispatch fail.
 */
#include "console/erp_settings_window.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "console/shell.h"
#include "erp/erp_settings.h"
#include "erp/market_settings.h"
#include "foundation/log.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "support/panel_fields.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

using Stages = std::array<int, kScriptStageCount>;
// One flag per script stage in index order. The panel lists the ticked indices, so this array is
// shown as "1,3,4,5".
constexpr Stages kDefaultStages = {0, 1, 0, 1, 1, 1};

// erp.ini as the clients read it: [ERP], then every kind's section in list order.
std::string ErpBytes(const std::string& default_name, int override_option, const Stages& stages,
                     const std::map<int, ErpRecord>& records) {
  // Each value line ends with a space before CRLF, and the tests compare whole files byte for
  // byte, so the padding and spacing here must match what the window writes exactly.
  std::string text = FormatText("[ERP]\r\nDEFAULT  = \"%s\" \r\nOVERRIDE = %d \r\n\r\n", default_name.c_str(),
                                override_option);
  for (int i = 0; i < kScriptStageCount; ++i) text += FormatText("SCRIPT_STAGE_%d = %d \r\n", i, stages[i]);
  text += "\r\n\r\n";
  // A section is written for every kind index, not just the ones in `records`, so the expected
  // file always has kErpKindCount sections after [ERP].
  for (int i = 0; i < kErpKindCount; ++i) {
    auto it = records.find(i);
    // A kind with no entry gets a default ErpRecord, so its section still appears with every value
    // as an empty quoted string.
    const ErpRecord r = it == records.end() ? ErpRecord{} : it->second;
    text += FormatText("\r\n[%s]\r\n", ErpKindNames()[i].c_str());
    text += FormatText("URL      = \"%s\" \r\nUSER     = \"%s\" \r\nPASSWORD = \"%s\" \r\n", r.url.c_str(),
                       r.user.c_str(), r.password.c_str());
    text += FormatText("MISC     = \"%s\" \r\nSCRIPT   = \"%s\" \r\nFORMAT   = \"%s\" \r\n", r.misc.c_str(),
                       r.script.c_str(), r.format.c_str());
  }
  return text;
}

// The method map file is a count followed by zero-based numbered name/method pairs with no
// trailing spaces. For example, one entry gives COUNT = 1 and then MAP_0_NAME and MAP_0_METHOD.
std::string MapBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = FormatText("[METHOD_MAP]\r\nCOUNT = %zu\r\n\r\n", entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    text += FormatText("MAP_%zu_NAME   = \"%s\"\r\nMAP_%zu_METHOD = \"%s\"\r\n", i, entries[i].first.c_str(), i,
                       entries[i].second.c_str());
  }
  return text;
}

class ErpWindowTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Config files are then read and written under the temp folder, which is why Config() and the
    // WriteFile calls use paths starting with MERVO_override.
    State().override_folder = folder_ + "/MERVO_override\\";
    RegisterErpSettingsWindow();
    // Starts from an empty working configuration, so a type that a test checks can only come from
    // that test's own save.
    SetErpWorking(std::make_shared<const ErpWorking>());
    // Closes anything a previous test left open. Otherwise Open would fail and menu dispatches
    // would be ignored.
    Window().Command("run", {{"button", "close"}});
  }
  void TearDown() override {
    Window().Command("run", {{"button", "close"}});
    // Cleared so nothing later resolves config paths into this test's temp folder after it is
    // removed.
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  static ErpSettingsWindow& Window() { return GetErpSettingsWindow(); }

  // Runs "key=value" (set) and "!button" (run) steps, each expected to be taken.
  void Steps(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      std::string done;
      if (step[0] == '!') {
        done = Window().Command("run", {{"button", step.substr(1)}});
      } else {
        // The split is at the first '=', so "url=" sets an empty value and a value may itself
        // contain '='.
        const size_t eq = step.find('=');
        done = Window().Command("set", {{"key", step.substr(0, eq)}, {"value", step.substr(eq + 1)}});
      }
      // Command replies with an empty string when it takes the step and with a message when it
      // refuses it.
      ASSERT_EQ(done, "") << step;
    }
  }

  // Reads the file the window wrote under the override folder.
  std::string Config(const std::string& name) { return ReadFile("MERVO_override/Config/" + name); }

  // Collects the message boxes the window shows, which the tests inspect through Boxes().
  ScriptedConsole console_;
};

TEST_F(ErpWindowTest, SavingWritesEveryKindAndTheBoxDecidesTheErpInUse) {
  ErpRecord makor{"Makor", "http://makor.lan", "", "", "", "", ""};
  ErpRecord razor{"Razor", "", "bench", "secret", "", "", ""};
  ErpRecord custom{"Custom", "/opt/erp/send <DEVICE_XML>", "", "", "", "", ""};
  ErpRecord script{"Script API", "https://api.lan", "", "", "", "Makor Format XML", "push.api"};
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::string bytes;
    int type;  // the working type afterwards
  };
  // The step list sets the kind first because later fields apply to the chosen kind. is_default=1
  // ticks the box that makes that kind the default and the working ERP. Without it, the record is
  // still saved, but DEFAULT, the stages and the working type stay unchanged.
  const std::vector<Case> cases = {
      {"Razor ticked", {"erp_kind=2", "user=bench", "password=secret", "is_default=1", "!save"},
       ErpBytes("Razor", 0, kDefaultStages, {{1, makor}, {2, razor}}), kErpRazor},
      {"box clear keeps DEFAULT", {"erp_kind=2", "user=bench", "password=secret", "method_check=2", "!save"},
       ErpBytes("Makor", 2, kDefaultStages, {{1, makor}, {2, razor}}), kErpNone},
      {"Custom placeholder once", {"erp_kind=8", "url=/opt/erp/send", "!save", "!save"},
       ErpBytes("Makor", 0, kDefaultStages, {{1, makor}, {8, custom}}), kErpNone},
      {"stages taken only when ticked",
       {"erp_kind=0", "url=https://api.lan", "format=2", "script=1", "stages=0,2", "!save"},
       ErpBytes("Makor", 0, kDefaultStages, {{0, script}, {1, makor}}), kErpNone},
      {"Script API ticked", {"erp_kind=0", "url=https://api.lan", "format=2", "script=1", "stages=0,2",
                             "is_default=1", "!save"},
       ErpBytes("Script API", 0, {1, 0, 1, 0, 0, 0}, {{0, script}, {1, makor}}), kErpScriptApi},
      {"no ERP ticked", {"erp_kind=9", "is_default=1", "!save"},
       ErpBytes("-- NO ERP --", 0, kDefaultStages, {{1, makor}}), kErpNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is reseeded on every pass, so each case starts from a file with only kind 1 filled
    // in and DEFAULT naming it.
    WriteFile("MERVO_override/Config/erp.ini", ErpBytes("Makor", 0, kDefaultStages, {{1, makor}}));
    // The window lists the .api files in the scripts folder, so the script choice "script=1" needs
    // this file to exist.
    WriteFile("MERVO_override/scripts/push.api", "[DATABASE]\r\nTYPE = \"MYSQL\"\r\n");
    // Resetting the working configuration keeps one case's ticked save from changing the type that
    // the next case checks.
    SetErpWorking(std::make_shared<const ErpWorking>());
    ASSERT_TRUE(Window().Open(ErpWindowMode::kErp));
    Steps(c.steps);
    EXPECT_EQ(Config("erp.ini"), c.bytes);
    EXPECT_EQ(GetErpWorking()->type, c.type);
    // Closing at the end of each case is what lets the next iteration's Open succeed.
    Steps({"!close"});
  }
  // The last case ticks the no-ERP kind, so the working type ends as none.
  EXPECT_EQ(GetErpWorking()->type, kErpNone);
}

TEST_F(ErpWindowTest, TheWorkingConfigurationFollowsATickedSave) {
  ASSERT_TRUE(Window().Open(ErpWindowMode::kErp));
  Steps({"erp_kind=2", "user=bench", "password=secret", "is_default=1", "!save"});
  EXPECT_EQ(GetErpWorking()->razor_user, "bench");
  EXPECT_EQ(GetErpWorking()->current.name, "Razor");
  // The Custom field shows the command line as it was saved.
  Steps({"erp_kind=8", "url=run.sh", "!save"});
  // Saving appended " <DEVICE_XML>" to the command line, and the field now shows the saved text
  // rather than what was typed.
  EXPECT_EQ(FindField(Window().Fields(), "url")->value, "run.sh <DEVICE_XML>");
  // Makor ticked configures the wrapper at once and shows its outcome.
  Steps({"erp_kind=1", "url=", "is_default=1", "!save"});
  EXPECT_EQ(GetErpWorking()->type, kErpMakor);
  bool shown = false;
  for (const ScriptedConsole::Box& box : console_.Boxes()) {
    if (box.title == "Makor API Status" && box.text == "Makor not configured!  No URL Provided!") shown = true;
  }
  EXPECT_TRUE(shown);
}

TEST_F(ErpWindowTest, OnlyTheChosenKindsFieldsAreShown) {
  // Only .api files are offered, sorted by name after the prompt entry, so notes.txt is left out
  // and a.api comes before b.api.
  WriteFile("MERVO_override/scripts/b.api", "");
  WriteFile("MERVO_override/scripts/a.api", "");
  WriteFile("MERVO_override/scripts/notes.txt", "");
  ASSERT_TRUE(Window().Open(ErpWindowMode::kErp));
  struct Case {
    int kind;
    std::vector<std::string> labels;  // of the text fields, in order
  };
  const std::vector<Case> cases = {
      {0, {"URL", "Login", "Password"}},
      {1, {"Makor URL", "User Name", "Password"}},
      {2, {"User Name", "Password"}},
      {3, {"Customer ID"}},
      {4, {"App Alias", "User Name", "Password", "Tenant Alias"}},
      {5, {"URL", "User Name", "Password"}},
      {6, {"Host:Port", "User", "Password", "Folder"}},
      {7, {"URL", "User Name", "Password"}},
      {8, {"Command Line"}},
      {9, {}},
  };
  // The kind is switched with no reopen, so the field list must rebuild on every "erp_kind" set.
  for (const Case& c : cases) {
    Steps({"erp_kind=" + std::to_string(c.kind)});
    const std::vector<PanelField> fields = Window().Fields();
    std::vector<std::string> labels;
    for (const PanelField& f : fields) {
      if (f.kind != FieldKind::kText) continue;
      labels.push_back(f.label);
      // Only fields labelled exactly "Password" are masked. Labels such as "Customer ID" stay
      // plain.
      EXPECT_EQ(f.masked, f.label == "Password") << f.label;
    }
    EXPECT_EQ(labels, c.labels) << c.kind;
    EXPECT_EQ(FindField(fields, "erp_kind")->choices.size(), 10u);
    EXPECT_EQ(FindField(fields, "method_check")->choices.size(), 4u);
    // The stage list exists only for kind 0.
    EXPECT_EQ(FindField(fields, "stages") != nullptr, c.kind == 0) << c.kind;
    if (c.kind == 0) {
      EXPECT_EQ(FindField(fields, "script")->choices, (std::vector<std::string>{"Choose a script", "a.api", "b.api"}));
      EXPECT_EQ(FindField(fields, "format")->choices.size(), 3u);
      EXPECT_EQ(FindField(fields, "stages")->choices[0], "0:  System Start  (not ES)");
      // No save has ticked stages yet, so this is the default set from kDefaultStages.
      EXPECT_EQ(FindField(fields, "stages")->value, "1,3,4,5");
    }
  }
  // On erasure stations only the drive stages run, and the window says so.
  Steps({"erp_kind=0"});
  EXPECT_EQ(FindField(Window().Fields(), "erasure_station"), nullptr);
  // The product setting is read whenever the fields are built, so the notice appears without
  // reopening. It is reset afterwards because product settings outlive the test.
  UpdateProductSettings([](ProductSettings& p) { p.erasure_station = 1; });
  EXPECT_NE(FindField(Window().Fields(), "erasure_station"), nullptr);
  UpdateProductSettings([](ProductSettings& p) { p.erasure_station = 0; });
}

TEST_F(ErpWindowTest, TextsTheFileCannotHoldAreRefused) {
  ASSERT_TRUE(Window().Open(ErpWindowMode::kErp));
  struct Case {
    int kind;
    const char* key;
    std::string value;
    bool refused;
  };
  // Values with a quote or a line break are refused. The 63-character limit fits the others. For a
  // command line, saving adds " <DEVICE_XML>", which is 13 characters: 50 + 13 = 63 is accepted,
  // 51 is refused, and 51 plus the 12-character placeholder already typed also makes 63.
  const std::vector<Case> cases = {
      {2, "user", "a\"b", true},
      {2, "password", "two\r\nlines", true},
      {2, "user", std::string(63, 'u'), false},
      {2, "user", std::string(64, 'u'), true},
      // A Custom command line keeps room for the placeholder saving adds.
      {8, "url", std::string(50, 'c'), false},
      {8, "url", std::string(51, 'c'), true},
      {8, "url", std::string(51, 'c') + "<DEVICE_XML>", false},
  };
  for (const Case& c : cases) {
    Steps({"erp_kind=" + std::to_string(c.kind)});
    const std::string done = Window().Command("set", {{"key", c.key}, {"value", c.value}});
    // Only refusal versus acceptance is checked here, not the wording of the message.
    EXPECT_EQ(!done.empty(), c.refused) << c.key << " = " << c.value;
  }
  // The Save and Close buttons stay in the kind's block after a save's notice.
  Steps({"!save"});
  const std::vector<PanelField> fields = Window().Fields();
  ASSERT_NE(FindField(fields, "message"), nullptr);
  // Kind 8 was the last one chosen, so the buttons sit in its block.
  EXPECT_EQ(FindField(fields, "save")->group, "Custom Settings");
  EXPECT_EQ(FindField(fields, "close")->group, "Custom Settings");
}

TEST_F(ErpWindowTest, OneWindowAtATimeAndTheMenuDoesNothingWhileItIsOpen) {
  Shell& shell = GetShell();
  // The assertions that follow show that 10466 opens the ERP mode, 4004 the method map and 10465
  // the marketplace.
  ASSERT_TRUE(shell.Dispatch(10466));
  EXPECT_EQ(Window().Mode(), ErpWindowMode::kErp);
  EXPECT_EQ(Window().Title(), "ERP Settings");
  // The dispatches are still handled (they return true), but the open window's mode does not
  // change.
  ASSERT_TRUE(shell.Dispatch(10465));
  ASSERT_TRUE(shell.Dispatch(4004));
  EXPECT_EQ(Window().Mode(), ErpWindowMode::kErp);
  Steps({"!close"});
  // With no window open, a "set" is refused.
  EXPECT_NE(Window().Command("set", {{"key", "erp_kind"}, {"value", "1"}}), "");
  ASSERT_TRUE(shell.Dispatch(4004));
  EXPECT_EQ(Window().Title(), "ERP/Database Erasure Method Mapping");
  Steps({"!close"});
  ASSERT_TRUE(shell.Dispatch(10465));
  EXPECT_EQ(Window().Title(), "Marketplace Settings");
}

TEST_F(ErpWindowTest, EveryAddAndDeleteSavesTheMap) {
  // Seeded with one entry, so the first add shows how an add with nothing selected appends at the
  // end.
  WriteFile("MERVO_override/Config/MethodMap.ini", MapBytes({{"DOD", "DoD 5220.22-M"}}));
  ASSERT_TRUE(Window().Open(ErpWindowMode::kMethodMap));
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::pair<std::string, std::string>> map;
  };
  // Each step list ends in an add or a delete, and the file must be rewritten after each one. With
  // map=1 selected, the new entry is inserted at index 1 ahead of NIST. Deleting map=0 removes the
  // first entry.
  const std::vector<Case> cases = {
      {{"map_name=NIST", "map_method=NIST 800-88 Clear", "!add_mapping"},
       {{"DOD", "DoD 5220.22-M"}, {"NIST", "NIST 800-88 Clear"}}},
      {{"map=1", "map_name=Quick", "map_method=Zero Fill", "!add_mapping"},
       {{"DOD", "DoD 5220.22-M"}, {"Quick", "Zero Fill"}, {"NIST", "NIST 800-88 Clear"}}},
      {{"map=0", "!delete_mapping"}, {{"Quick", "Zero Fill"}, {"NIST", "NIST 800-88 Clear"}}},
  };
  for (const Case& c : cases) {
    Steps(c.steps);
    EXPECT_EQ(Config("MethodMap.ini"), MapBytes(c.map));
  }
  const std::vector<PanelField> fields = Window().Fields();
  const PanelField* map = FindField(fields, "map");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->rows[1][1], "NIST = NIST 800-88 Clear");
  // Two entries against a limit of 32.
  EXPECT_EQ(map->label, "2 of 32 Entries");
  // The delete cleared the selection, so this second delete finds nothing selected and shows the
  // only box raised in this test.
  Window().Command("run", {{"button", "delete_mapping"}});
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "No Selection Made");
}

TEST_F(ErpWindowTest, AMapOfFortyLinesKeepsThirtyTwo) {
  ASSERT_TRUE(Window().Open(ErpWindowMode::kMethodMap));
  std::vector<std::pair<std::string, std::string>> forty;
  for (int i = 0; i < 40; ++i) {
    forty.emplace_back(FormatText("M%d", i), FormatText("Method %d", i));
    Steps({"map_name=" + forty.back().first, "map_method=" + forty.back().second, "!add_mapping"});
  }
  // The list keeps all 40 entries, but only the first 32 reach the file.
  EXPECT_EQ(Config("MethodMap.ini"), MapBytes({forty.begin(), forty.begin() + 32}));
  const std::vector<PanelField> fields = Window().Fields();
  EXPECT_EQ(FindField(fields, "map")->rows.size(), 40u);
  // A notice field appears once the list goes past what the file can hold.
  EXPECT_NE(FindField(fields, "map_full"), nullptr);
  // A line put before the first takes a place among the saved ones.
  Steps({"map=0", "map_name=FIRST", "map_method=Zero Fill", "!add_mapping"});
  forty.insert(forty.begin(), {"FIRST", "Zero Fill"});
  EXPECT_EQ(Config("MethodMap.ini"), MapBytes({forty.begin(), forty.begin() + 32}));
}

TEST_F(ErpWindowTest, MarketplaceSavesTheChosenStoreAndReloads) {
  ASSERT_TRUE(Window().Open(ErpWindowMode::kMarket));
  // store=1 with three items ticked gives store 1's row in `saved`. Every other store row stays
  // zero.
  Steps({"price_sys=1", "store=1", "price_cpu=1", "price_hdd=1", "!save"});
  MarketSettings saved;
  saved.price[1] = {0, 0, 1, 0, 1};
  // The expected bytes come from the same formatter, so only the ticked values are compared here,
  // not the file's layout.
  EXPECT_EQ(Config("market.ini"), FormatMarketSettings(saved)) << "the EBay box was not saved";
  // The totals are recomputed when the file is loaded again, which shows the save was read back.
  EXPECT_EQ(GetMarketSettings().store_sum[1], 2);
  EXPECT_EQ(GetMarketSettings().item_sum[2], 1);
}

}  // namespace
