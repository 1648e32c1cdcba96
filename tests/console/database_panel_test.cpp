/*
 * Tests the database profile editor and the data-miner panel. The pure-function tests cover
 * connection-field validation, how kind and overwrite-policy choices map to profile values, which
 * fields each kind shows, and the mapping edits with their refusal boxes. The fixture tests drive
 * the editor through text commands, set to change a field and run to press a button, against a
 * profile file written into a temporary folder. They read back the panel fields and the message
 * boxes that ScriptedConsole records. The editor and miner are shared objects, so every fixture
 * test resets both before and after.
 */
#include "console/database_panel.h"

#include <gtest/gtest.h>

#include "console/data_miner_window.h"
#include "console/database_connection_fields.h"
#include "console/database_editor.h"
#include "console/database_mappings.h"
#include "support/panel_fields.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Builds a device-field mapping with a fixed varchar(64) column type, which is enough for tests
// that compare only table, column and field.
FieldMapping Mapping(const std::string& table, const std::string& column, const std::string& field) {
  return {table, column, "varchar(64)", kDeviceFields, field};
}

TEST(DatabaseConnectionFields, RefuseWhatAProfileFileCannotHold) {
  struct Case {
    const char* key;
    std::string value;
    bool refused;
  };
  // Refused values hold a double quote, a line break or a tab, or run past a length: server
  // accepts 127 characters but not 128, and database refuses 64. Ports 2 and 1433, the values the
  // kind choices write, are refused when typed as a port, as are 65536 and -1. kind, policy and
  // windows_credentials refuse choices beyond their lists.
  const std::vector<Case> cases = {
      {"server", "db.example.lan", false},   {"server", "db\"x", true},
      {"server", std::string(127, 's'), false}, {"server", std::string(128, 's'), true},
      {"database", "asset\"s", true},        {"database", std::string(64, 'd'), true},
      {"user", "o'brien", false},            {"user", "a\"", true},
      {"user", "two\r\nlines", true},        {"password", "ab\"c", true},
      {"password", "p@ss;word{}", false},    {"password", "tab\there", true},
      {"port", "3307", false},               {"port", "1433", true},
      {"port", "2", true},                   {"port", "65536", true},
      {"port", "-1", true},                  {"kind", "3", true},
      {"policy", "8", true},                 {"windows_credentials", "2", true},
  };
  for (const Case& c : cases) {
    DatabaseProfile profile;
    const DatabaseProfile before = profile;
    std::optional<std::string> done = SetConnectionField(profile, c.key, c.value);
    // A known key always yields a message, empty when accepted, and a refused value leaves the
    // formatted profile exactly as it was.
    ASSERT_TRUE(done) << c.key;
    EXPECT_EQ(!done->empty(), c.refused) << c.key << " = " << c.value << ": " << *done;
    if (c.refused) {
      EXPECT_EQ(FormatDatabaseProfile(profile), FormatDatabaseProfile(before)) << c.key;
    }
  }
  DatabaseProfile profile;
  // An unknown key, including one that differs only in case, returns no message at all rather than
  // a refusal.
  EXPECT_FALSE(SetConnectionField(profile, "PASSWORD", "x")) << "keys are the panel's own";
}

TEST(DatabaseConnectionFields, KindAndPolicyChoicesWriteTheProfileValues) {
  struct Case {
    const char* key;
    const char* value;
    int port, overwrite_days, overwrite;
  };
  // Kind is stored in the port: choice 1 writes 1433, 2 writes 2 and 0 leaves 0. Policy choices 1,
  // 2, 5 and 7 write 10000, 10001, 30 and 365 days, each with overwrite set, while 0 clears both.
  const std::vector<Case> cases = {
      {"kind", "1", 1433, 0, 0},     {"kind", "2", 2, 0, 0},        {"kind", "0", 0, 0, 0},
      {"policy", "1", 0, 10000, 1},  {"policy", "2", 0, 10001, 1},  {"policy", "5", 0, 30, 1},
      {"policy", "7", 0, 365, 1},    {"policy", "0", 0, 0, 0},
  };
  for (const Case& c : cases) {
    DatabaseProfile profile;
    ASSERT_EQ(SetConnectionField(profile, c.key, c.value).value_or("?"), "") << c.key << c.value;
    EXPECT_EQ(profile.port, c.port) << c.key << c.value;
    EXPECT_EQ(profile.overwrite_days, c.overwrite_days) << c.key << c.value;
    EXPECT_EQ(profile.overwrite, c.overwrite) << c.key << c.value;
  }
  // PolicyChoiceText runs the other way. 0 and 10001 have fixed texts, and any other day count
  // reads as an update when newer than that many days.
  EXPECT_EQ(PolicyChoiceText(0), "Always New Entry");
  EXPECT_EQ(PolicyChoiceText(10001), "Update Same AssetID");
  EXPECT_EQ(PolicyChoiceText(90), "Update if newer than 90 days");
  // A policy the panel does not offer is kept and shown as it is.
  DatabaseProfile odd;
  odd.overwrite_days = 7;
  std::vector<PanelField> fields;
  AddConnectionFields(fields, odd);
  const PanelField* policy = FindField(fields, "policy");
  ASSERT_NE(policy, nullptr);
  // Since 7 days is not one of the offered choices, the field lists it as an extra choice. Its
  // value is the index of that choice.
  EXPECT_EQ(policy->choices.at(std::stoi(policy->value)), "Update if newer than 7 days");
}

TEST(DatabaseConnectionFields, EachKindShowsItsOwnFields) {
  struct Case {
    int port;
    std::vector<std::string> shown, hidden;
  };
  // Port 3306 shows server and port, 1433 replaces the port with Windows credentials and a local
  // file, and 2 shows the JSON key fields. The password field is present and masked in all three.
  const std::vector<Case> cases = {
      {3306, {"server", "password", "port"}, {"windows_credentials", "local_file", "json_key_name"}},
      {1433, {"server", "windows_credentials", "local_file"}, {"port", "json_key_value"}},
      {2, {"server", "json_key_name", "json_key_value"}, {"port", "windows_credentials"}},
  };
  for (const Case& c : cases) {
    DatabaseProfile profile;
    profile.port = c.port;
    std::vector<PanelField> fields;
    AddConnectionFields(fields, profile);
    for (const std::string& key : c.shown) EXPECT_NE(FindField(fields, key), nullptr) << c.port << " " << key;
    for (const std::string& key : c.hidden) EXPECT_EQ(FindField(fields, key), nullptr) << c.port << " " << key;
    EXPECT_TRUE(FindField(fields, "password")->masked);
  }
}

// Each bad choice is refused with a No Selection Made box and a text naming what is missing, and
// the profile is left unchanged. A mapping index of -1, or 2 with only two mappings, counts as
// none selected. An update without a column gets the add text.
TEST(DatabaseMappings, EditsAnswerWithTheirBoxes) {
  const MappingChoice full{"drives", "serial", "varchar(64)", kDeviceFields, "Serial Number", 0};
  struct Case {
    const char* what;
    MappingChoice choice;
    PanelRefusal (*edit)(DatabaseProfile&, MappingChoice&);
    std::string text;
  };
  // The unary plus turns each captureless lambda into a plain function pointer, so all four fit
  // the Case field.
  auto add = +[](DatabaseProfile& p, MappingChoice& c) { return AddMapping(p, c); };
  auto update = +[](DatabaseProfile& p, MappingChoice& c) { return UpdateMapping(p, c); };
  auto up = +[](DatabaseProfile& p, MappingChoice& c) { return MoveMapping(p, c, -1); };
  auto down = +[](DatabaseProfile& p, MappingChoice& c) { return MoveMapping(p, c, 1); };
  MappingChoice no_column = full, no_field = full, no_mapping = full, past_end = full;
  no_column.column.clear();
  no_field.field.clear();
  no_mapping.mapping = -1;
  past_end.mapping = 2;
  const std::vector<Case> cases = {
      {"add without a column", no_column, add, "You must first select a table field before creating a new data map."},
      {"add without a source", no_field, add, "You must first select an ZPX data field before creating a new data map."},
      {"update without a mapping", no_mapping, update, "You must first select a mapped field before trying to update it."},
      {"update past the end", past_end, update, "You must first select a mapped field before trying to update it."},
      {"up without a mapping", no_mapping, up, "You must first select a mapped field before using the up or down arrows."},
      {"down without a mapping", no_mapping, down, "You must first select a mapped field before using the up or down arrows."},
      {"update without a column", no_column, update, "You must first select a table field before creating a new data map."},
  };
  for (Case c : cases) {
    DatabaseProfile profile;
    profile.mappings = {Mapping("drives", "sn", "Serial Number"), Mapping("drives", "res", "Erasure Results")};
    const std::string before = FormatDatabaseProfile(profile);
    const PanelRefusal refusal = c.edit(profile, c.choice);
    EXPECT_EQ(refusal.caption, "No Selection Made") << c.what;
    EXPECT_EQ(refusal.text, c.text) << c.what;
    EXPECT_EQ(FormatDatabaseProfile(profile), before) << c.what;
  }
  // At kMaxMappings entries an add is refused with its own caption and the list does not grow.
  DatabaseProfile full_profile;
  full_profile.mappings.assign(kMaxMappings, Mapping("drives", "sn", "Serial Number"));
  MappingChoice choice = full;
  const PanelRefusal refusal = AddMapping(full_profile, choice);
  EXPECT_EQ(refusal.caption, "Too many mappings");
  EXPECT_EQ(refusal.text, "Maximum number or mapped fields exceeded!");
  EXPECT_EQ(full_profile.mappings.size(), static_cast<size_t>(kMaxMappings));
}

// choice.mapping follows the edited entry: add selects the new last entry, index 1, and moving up
// takes it to 0. Moving the first entry up again is accepted and changes nothing. Update then
// changes that entry's field, and delete removes it, leaving only sn.
TEST(DatabaseMappings, AddMoveUpdateAndDeleteKeepTheChoiceOnTheMapping) {
  DatabaseProfile profile;
  MappingChoice choice{"drives", "sn", "varchar(64)", kDeviceFields, "Serial Number", -1};
  ASSERT_FALSE(AddMapping(profile, choice).Refused());
  choice.column = "res";
  choice.field = "Erasure Results";
  ASSERT_FALSE(AddMapping(profile, choice).Refused());
  EXPECT_EQ(choice.mapping, 1);
  ASSERT_FALSE(MoveMapping(profile, choice, -1).Refused());
  EXPECT_EQ(choice.mapping, 0);
  ASSERT_FALSE(MoveMapping(profile, choice, -1).Refused()) << "the first stays first";
  EXPECT_EQ(MappingText(profile.mappings[0]), "drives:res => Device Fields:Erasure Results");
  EXPECT_EQ(MappingText(profile.mappings[1]), "drives:sn => Device Fields:Serial Number");
  choice.field = "Erasure Method";
  ASSERT_FALSE(UpdateMapping(profile, choice).Refused());
  EXPECT_EQ(MappingText(profile.mappings[0]), "drives:res => Device Fields:Erasure Method");
  ASSERT_FALSE(DeleteMapping(profile, choice).Refused());
  ASSERT_EQ(profile.mappings.size(), 1u);
  EXPECT_EQ(profile.mappings[0].column, "sn");
}

class DatabasePanelTest : public TempFolderTest {
 protected:
  // Every test starts from Assets.ini holding one mapping, with the shared editor and miner reset
  // so that no selection or field carries over from another test.
  void SetUp() override {
    TempFolderTest::SetUp();
    GetDatabaseEditor().Reset();
    GetDataMinerWindow().Reset();
    DatabaseProfile profile;
    profile.server = "127.0.0.1";
    profile.database = "assets";
    profile.mappings = {Mapping("drives", "sn", "Serial Number")};
    WriteFile("Database/Assets.ini", FormatDatabaseProfile(profile));
  }
  void TearDown() override {
    GetDatabaseEditor().Reset();
    GetDataMinerWindow().Reset();
    TempFolderTest::TearDown();
  }
  // Both helpers return the command's message, which is empty when the command was accepted.
  std::string Set(const std::string& key, const std::string& value) {
    return GetDatabaseEditor().Command("set", {{"key", key}, {"value", value}});
  }
  std::string Run(const std::string& button, const std::string& argument = {}) {
    return GetDatabaseEditor().Command("run", {{"button", button}, {"argument", argument}});
  }
  // Records, in order, the message boxes the panels show during a test.
  ScriptedConsole console_;
};

TEST_F(DatabasePanelTest, ALoadedProfileIsEditedAndSavedUnderANewName) {
  const std::vector<PanelField> before = GetDatabaseEditor().Fields();
  const PanelField* profile = FindField(before, "profile");
  ASSERT_NE(profile, nullptr);
  // Choice 0 is the prompt, so profile 1 is the file written in SetUp.
  ASSERT_EQ(profile->choices, (std::vector<std::string>{"Choose a profile", "Assets.ini"}));
  ASSERT_EQ(Set("profile", "1"), "");

  std::vector<PanelField> fields = GetDatabaseEditor().Fields();
  EXPECT_EQ(FindField(fields, "server")->value, "127.0.0.1");
  EXPECT_EQ(FindField(fields, "mappings")->label, "1 Mapped Fields");
  EXPECT_EQ(FindField(fields, "mappings")->rows.at(0).at(1), "drives:sn => Device Fields:Serial Number");
  for (const PanelField& f : fields) EXPECT_FALSE(f.label.empty()) << f.key;

  // A double quote is refused here just as in SetConnectionField, so the password only changes
  // when secret is given.
  EXPECT_NE(Set("password", "ab\"c"), "");
  ASSERT_EQ(Set("password", "secret"), "");
  // Selecting mapping 0 and then a source field before add appends a second mapping. save_as then
  // writes Copy.ini from the edited profile, with the new password among its keys.
  ASSERT_EQ(Set("mappings", "0"), "");
  ASSERT_EQ(Set("source_fields", "Erasure Results"), "");
  ASSERT_EQ(Run("add"), "");
  ASSERT_EQ(Run("save_as", "Copy"), "");
  const std::string saved = ReadFile("Database/Copy.ini");
  EXPECT_NE(saved.find("PASSWORD             =\"secret\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"Erasure Results\""), std::string::npos) << saved;
  fields = GetDatabaseEditor().Fields();
  EXPECT_EQ(FindField(fields, "mappings")->label, "2 Mapped Fields");
  // No box was shown, because every edit had the selection it needed.
  EXPECT_TRUE(console_.Boxes().empty());
}

// Commands refused for lack of a selection still return an empty message and show a box instead:
// up and add_hash each show No Selection Made. The miner shows its own box for a statement other
// than SELECT.
TEST_F(DatabasePanelTest, RefusedEditsShowTheirBoxAndTheMinerRunsOnlySelect) {
  ASSERT_EQ(Set("profile", "1"), "");
  EXPECT_EQ(Run("up"), "");
  EXPECT_EQ(Run("add_hash"), "");
  GetDataMinerWindow().Command("set", {{"key", "statement"}, {"value", "UPDATE drives SET sn = 'x'"}});
  EXPECT_EQ(GetDataMinerWindow().Command("run", {{"button", "run_query"}}), "");
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "No Selection Made");
  EXPECT_EQ(boxes[0].text, "You must first select a mapped field before using the up or down arrows.");
  EXPECT_EQ(boxes[1].title, "No Selection Made");
  EXPECT_EQ(boxes[2].title, "SQL Command Error");
  EXPECT_EQ(boxes[2].text, "SELECT is the only SQL Query Command Allowed");
}

TEST_F(DatabasePanelTest, TheCheckIsShownAndAJsonProfileKeepsItsAttributes) {
  ASSERT_EQ(Set("profile", "1"), "");
  // The check's report appears in check_text and is also written to DB_Check.txt. It names the
  // recid field that the profile's table lacks.
  ASSERT_EQ(Run("db_check"), "");
  std::vector<PanelField> fields = GetDatabaseEditor().Fields();
  const PanelField* check = FindField(fields, "check_text");
  ASSERT_NE(check, nullptr);
  EXPECT_NE(check->value.find("lacking a field named 'recid'"), std::string::npos) << check->value;
  EXPECT_NE(ReadFile("DB_Check.txt").find("Database notification v1"), std::string::npos);
  EXPECT_EQ(FindField(fields, "attributes"), nullptr) << "attributes belong to the JSON kind";

  // Kind 2 is the JSON kind, which adds the attributes field.
  ASSERT_EQ(Set("kind", "2"), "");
  ASSERT_EQ(Run("add_system_attribute", "Asset Tag"), "");
  ASSERT_EQ(Run("add_device_attribute", "Serial"), "");
  // A name with a double quote is refused by message rather than by box, and it is not listed
  // among the rows below.
  EXPECT_NE(Run("add_device_attribute", "Bad\"Name"), "");
  // Attributes are saved beside the profile in Assets_Attributes.txt, with device names under a
  // [DEVICE] section.
  ASSERT_EQ(Run("save_attributes"), "");
  fields = GetDatabaseEditor().Fields();
  const PanelField* attributes = FindField(fields, "attributes");
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->rows, (std::vector<std::vector<std::string>>{{"Asset Tag (System)"}, {"Serial (Device)"}}));
  const std::string file = ReadFile("Database/Assets_Attributes.txt");
  EXPECT_NE(file.find("\"Asset Tag\""), std::string::npos) << file;
  EXPECT_NE(file.find("[DEVICE]"), std::string::npos) << file;

  // One attribute already exists, so this loop fills the list to kMaxAttributes. The next add
  // returns empty and shows the Too many attributes box instead.
  for (size_t i = 1; i < kMaxAttributes; ++i) ASSERT_EQ(Run("add_system_attribute", "A" + std::to_string(i)), "");
  EXPECT_EQ(Run("add_system_attribute", "One too many"), "");
  // With no attribute selected, delete_attribute is refused with a No Selection Made box.
  ASSERT_EQ(Run("delete_attribute"), "");
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Too many attributes");
  EXPECT_EQ(boxes[0].text, "Maximum number or Attributes exceeded!");
  EXPECT_EQ(boxes[1].title, "No Selection Made");
}

}  // namespace
