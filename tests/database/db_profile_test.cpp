/*
 * Checks the database profile text and its files: formatting and parsing round-trip byte for byte,
 * the mapping count and text lengths are capped, retired source fields are renamed or dropped,
 * ports decide the database kind, and profiles load and save with their log lines. SampleProfile
 * and kSampleText are a matched pair that formatting must reproduce exactly. ExpectSame compares
 * two profiles by their formatted text and, separately, by their mappings. FieldsText builds
 * [FIELDS] sections for the parsing tests. The file tests run in a temporary folder and clear the
 * override folder on teardown.
 */
#include <gtest/gtest.h>

#include "database/db_profile.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "support/temp_folder.h"

namespace {

// Every field is set, so the round trip touches each key in kSampleText; port 1433 makes KindOf
// report SQL Server.
DatabaseProfile SampleProfile() {
  DatabaseProfile p;
  p.version = 3;
  p.port = 1433;
  p.server = "hbtest_odbc";
  p.database = "hbtest";
  p.user = "hb";
  p.password = "hb-pass";
  p.overwrite = 1;
  p.windows_credentials = 0;
  p.overwrite_days = 30;
  p.local_file = 0;
  p.json_key_name = "X-Key";
  p.json_key_value = "k1";
  // Each mapping holds table, column, column type, source group and source field, in the order of
  // the TABLE_NAME, TABLE_FIELD, TABLE_FTYPE, MAPPED_TYPE and MAPPED_FIELD keys; the first
  // column's text has nested parentheses inside its quotes.
  p.mappings = {{"drives", "serial (varchar(64))", "varchar(64)", "Device Fields", "Serial Number"},
                {"systems", "maker", "varchar(32)", "System Fields", "System Manufacturer"}};
  return p;
}

// The exact bytes of SampleProfile in its file, as written before line ends become CR LF.
constexpr const char kSampleText[] =
    "[FILE]\nVERSION               = 3\n"
    "[LOGIN]\nPORT                 = 1433\n"
    "SERVER               = \"hbtest_odbc\"\n"
    "DATABASE             = \"hbtest\"\n"
    "USER                 = \"hb\"\n"
    "PASSWORD             =\"hb-pass\"\n"
    "OVERWRITE            = 1\n"
    "WINDOWS_CREDENTIALS  = 0\n"
    "OVERWRITE_DAYS       = 30\n"
    "LOCAL_FILE           = 0\n"
    "JSON_API_KEY_NAME    = \"X-Key\"\n"
    "JSON_API_KEY_VALUE   = \"k1\"\n"
    "\n\n[FIELDS]\nCOUNT  = 2\n"
    "TABLE_NAME_00   = \"drives\" \n"
    "TABLE_FIELD_00  = \"serial (varchar(64))\" \n"
    "TABLE_FTYPE_00  = \"varchar(64)\" \n"
    "MAPPED_TYPE_00  = \"Device Fields\" \n"
    "MAPPED_FIELD_00 = \"Serial Number\" \n"
    "TABLE_NAME_01   = \"systems\" \n"
    "TABLE_FIELD_01  = \"maker\" \n"
    "TABLE_FTYPE_01  = \"varchar(32)\" \n"
    "MAPPED_TYPE_01  = \"System Fields\" \n"
    "MAPPED_FIELD_01 = \"System Manufacturer\" \n";

// Comparing formatted text checks every login field at once and shows a mismatch as a readable
// text difference; the mappings vector is compared on its own as well.
void ExpectSame(const DatabaseProfile& a, const DatabaseProfile& b) {
  EXPECT_EQ(FormatDatabaseProfile(a), FormatDatabaseProfile(b));
  EXPECT_TRUE(a.mappings == b.mappings);
}

// A [FIELDS] section of `count` mappings to table "t" whose source fields are `fields`
// repeated.
std::string FieldsText(int count, const std::vector<std::string>& fields, const std::string& count_text = "") {
  // When count_text is given, the COUNT line carries that text verbatim while `count` still
  // decides how many entries follow.
  std::string text = "[LOGIN]\nPORT = 0\n\n[FIELDS]\nCOUNT  = " + (count_text.empty() ? std::to_string(count) : count_text) + "\n";
  for (int i = 0; i < count; ++i) {
    text += FormatText("TABLE_NAME_%02d   = \"t\" \n", i);
    text += FormatText("TABLE_FIELD_%02d  = \"c%d\" \n", i, i);
    text += FormatText("TABLE_FTYPE_%02d  = \"int\" \n", i);
    text += FormatText("MAPPED_TYPE_%02d  = \"Test/Imaging Fields\" \n", i);
    // Source fields cycle through `fields`, which must not be empty because its size is the
    // modulus: with {"A","B"} and count 3 the entries get A, B, A. Columns are named c0, c1 and so
    // on, so a test can tell which entries survived.
    text += FormatText("MAPPED_FIELD_%02d = \"%s\" \n", i, fields[i % fields.size()].c_str());
  }
  return text;
}

// Parsing must accept the text with both LF and CR LF line ends, because saved files use CR LF.
TEST(DatabaseProfileText, FormatsEveryLineAndParsesBack) {
  EXPECT_EQ(FormatDatabaseProfile(SampleProfile()), kSampleText);
  ExpectSame(ParseDatabaseProfile(kSampleText), SampleProfile());
  ExpectSame(ParseDatabaseProfile(fs::ToCrLf(kSampleText)), SampleProfile());
}

// 200 entries are written but only the first 128 are kept, so index 127 (column c127) is the last
// one, and formatting then writes COUNT 128.
TEST(DatabaseProfileText, KeepsAtMost128Mappings) {
  DatabaseProfile p = ParseDatabaseProfile(FieldsText(200, {"CPU Test Results"}));
  ASSERT_EQ(p.mappings.size(), 128u);
  EXPECT_EQ(p.mappings[127].column, "c127");
  EXPECT_NE(FormatDatabaseProfile(p).find("COUNT  = 128\n"), std::string::npos);
}

TEST(DatabaseProfileText, SkipsMappingsWithoutTable) {
  std::string text = FieldsText(3, {"Keyboard Test Results"});
  // Finds the quoted "t" that follows the TABLE_NAME_01 key and replaces those three characters
  // with an empty pair of quotes.
  size_t at = text.find("\"t\"", text.find("TABLE_NAME_01"));
  text.replace(at, 3, "\"\"");
  // Only the blanked entry is dropped; the others keep their order, so c0 and c2 remain.
  DatabaseProfile p = ParseDatabaseProfile(text);
  ASSERT_EQ(p.mappings.size(), 2u);
  EXPECT_EQ(p.mappings[0].column, "c0");
  EXPECT_EQ(p.mappings[1].column, "c2");
}

// Source field names from retired sets are renamed on load. Where loaded is null, the whole
// mapping is dropped. Current names pass through unchanged.
TEST(DatabaseProfileText, RenamesAndDropsRetiredSourceFields) {
  const struct {
    const char* stored;
    const char* loaded;  // nullptr: dropped
  } kCases[] = {
      {"Burn-In Results CPU", "CPU Test Results"},
      {"Burn-In Results MEMORY", "Memory Test Results"},
      {"SMART Power On Hours", "Power On Hours"},
      {"System Condition Grade", "Cosmetic Grade"},
      {"System Condition Answer", "Cosmetic Answer"},
      {"Display Test Results Red", "Display Test Results"},
      {"Display Test Results Green", nullptr},
      {"Display Test Results Blue", nullptr},
      {"Bad Blocks", nullptr},
      {"SMART Reallocated Count", nullptr},
      {"Display Test Results", "Display Test Results"},
      {"Bad Blocks Found", "Bad Blocks Found"},
  };
  for (const auto& c : kCases) {
    DatabaseProfile p = ParseDatabaseProfile(FieldsText(1, {c.stored}));
    if (c.loaded) {
      ASSERT_EQ(p.mappings.size(), 1u) << c.stored;
      EXPECT_EQ(p.mappings[0].source_field, c.loaded) << c.stored;
    } else {
      EXPECT_TRUE(p.mappings.empty()) << c.stored;
    }
  }
}

// Port alone picks the kind: 1433 gives SQL Server, 2 gives JSON, and anything else gives MySQL.
// MySqlPortOf yields the port only for a MySQL profile with a nonzero port. PolicyText names the
// overwrite days 0, 10000 and 10001 and writes any other value as a day count.
TEST(DatabaseProfileText, KindPortAndPolicyOfTheNumbers) {
  const struct {
    int port;
    DbKind kind;
    unsigned mysql_port;
  } kPorts[] = {{1433, DbKind::kSqlServer, 0}, {2, DbKind::kJson, 0}, {0, DbKind::kMySql, 0},
                {3306, DbKind::kMySql, 3306}, {3307, DbKind::kMySql, 3307}};
  for (const auto& c : kPorts) {
    DatabaseProfile p;
    p.port = c.port;
    EXPECT_EQ(KindOf(p), c.kind) << c.port;
    EXPECT_EQ(MySqlPortOf(p), c.mysql_port) << c.port;
  }
  const struct {
    int days;
    const char* text;
  } kPolicies[] = {{0, "Never Update"}, {10000, "Always Update"}, {10001, "Update AssetID"},
                   {30, "Update if newer than 30 days"}, {365, "Update if newer than 365 days"}};
  for (const auto& c : kPolicies) EXPECT_EQ(PolicyText(c.days), c.text);
}

// A 200-character server comes back as 127 characters. A double quote inside a value comes back as
// a single quote, so the quoted value in the file still ends where it should.
TEST(DatabaseProfileText, CutsLongTextsAndKeepsQuotesOutOfValues) {
  DatabaseProfile p;
  p.server = std::string(200, 's');
  p.password = "ab\"c";
  DatabaseProfile back = ParseDatabaseProfile(FormatDatabaseProfile(p));
  EXPECT_EQ(back.server, std::string(127, 's'));
  EXPECT_EQ(back.password, "ab'c");
}

// The name is the last path part, with either separator, minus an .ini extension in any letter
// case; a bare name comes back unchanged.
TEST(ProfileNames, FileNameWithoutIni) {
  EXPECT_EQ(ProfileNameOf("C:\\over\\Database\\Prod.INI"), "Prod");
  EXPECT_EQ(ProfileNameOf("Database/Prod.ini"), "Prod");
  EXPECT_EQ(ProfileNameOf("Prod"), "Prod");
}

class DatabaseProfileFiles : public TempFolderTest {
 protected:
  // Tests set State().override_folder, so it is cleared before the base teardown to keep the
  // setting from reaching later tests.
  void TearDown() override {
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
};

// Saving under a bare name writes Database/Prod.ini with CR LF line ends. Loading by name returns
// 1, fills in the full path and logs it. Saving again to that full path gives the same bytes.
TEST_F(DatabaseProfileFiles, SavedFileIsCrLfAndLoadsBack) {
  ASSERT_TRUE(SaveDatabaseConfig(SampleProfile(), "Prod"));
  EXPECT_EQ(ReadFile("Database/Prod.ini"), fs::ToCrLf(kSampleText));
  DatabaseProfile loaded;
  std::string path;
  ASSERT_EQ(LoadDatabaseConfig("Prod", loaded, &path), 1);
  ExpectSame(loaded, SampleProfile());
  EXPECT_NE(ReadFile("HBserver.log").find("LoadDatabaseConfigThread() - Loading : " + path + "\n"), std::string::npos);
  ASSERT_TRUE(SaveDatabaseConfig(loaded, path));
  EXPECT_EQ(ReadFile("Database/Prod.ini"), fs::ToCrLf(kSampleText));
}

// A missing template and an empty file both return 0, leave the passed profile as it was, and log
// their own reasons.
TEST_F(DatabaseProfileFiles, LoadFailuresKeepTheRecordAndSayWhy) {
  DatabaseProfile p = SampleProfile();
  EXPECT_EQ(LoadDatabaseConfig("Missing", p), 0);
  WriteFile("Database/Empty.ini", "");
  EXPECT_EQ(LoadDatabaseConfig(folder_ + "/Database/Empty.ini", p), 0);
  EXPECT_EQ(p.server, "hbtest_odbc");
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("\nCould not find template 'Missing' of type DATABASE\n\n"), std::string::npos);
  EXPECT_NE(log.find("DatabaseBusy released : zero file size for " + folder_ + "/Database/Empty.ini\n"),
            std::string::npos);
}

// A server that IsHostedService recognises gets its login replaced on load: the saved user is not
// kept and the password comes back with 10 characters. Kind and mappings stay as saved.
TEST_F(DatabaseProfileFiles, HostedServiceProfileGetsTheHostedLogin) {
  DatabaseProfile p = SampleProfile();
  p.server = "assets.NOVAQ.example";
  p.user = "someone";
  ASSERT_TRUE(SaveDatabaseConfig(p, "Hosted.ini"));
  DatabaseProfile back;
  ASSERT_EQ(LoadDatabaseConfig("Hosted", back), 1);
  EXPECT_EQ(KindOf(back), DbKind::kMySql);
  EXPECT_TRUE(IsHostedService(back.server));
  EXPECT_NE(back.user, "someone");
  EXPECT_EQ(back.password.size(), 10u);
  EXPECT_EQ(back.mappings.size(), 2u);
}

TEST_F(DatabaseProfileFiles, OverrideDatabaseFolderStartsAsCopyOfTheServers) {
  WriteFile("server/Database/Prod.ini", kSampleText);
  WriteFile("server/Database/DeferredQueue/entry", "x");
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  ASSERT_EQ(::chdir((folder_ + "/server").c_str()), 0);
  State().override_folder = folder_ + "/MERVO_override\\";
  DatabaseProfile p;
  ASSERT_EQ(LoadDatabaseConfig(State().override_folder + "Database\\Prod.ini", p), 1);
  EXPECT_EQ(p.server, "hbtest_odbc");
  EXPECT_TRUE(fs::Exists(folder_ + "/MERVO_override/Database/Prod.ini"));
  EXPECT_FALSE(fs::Exists(folder_ + "/MERVO_override/Database/DeferredQueue"));
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
}

// Each group has a fixed count and order: the first and last names, plus two inner positions of
// the test group, pin that order. An unknown group gives an empty list.
TEST(SourceFields, EveryGroupListsItsFieldsInOrder) {
  const struct {
    const char* group;
    size_t count;
    const char* first;
    const char* last;
  } kCases[] = {
      {kDeviceFields, 39, "Manufacturer", "Location2"},
      {kPricingFields, 24, "Storage Device (Dimensions)", "Memory (Auction)"},
      {kSystemFields, 64, "System Name", "Device Count"},
      {kTestFields, 42, "MDM/Autopilot Test Results", "Image Script"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> fields = SourceFieldsOf(c.group);
    ASSERT_EQ(fields.size(), c.count) << c.group;
    EXPECT_EQ(fields.front(), c.first);
    EXPECT_EQ(fields.back(), c.last);
  }
  std::vector<std::string> tests = SourceFieldsOf(kTestFields);
  EXPECT_EQ(tests[15], "External 1");
  EXPECT_EQ(tests[22], "Cosmetic Answer 1");
  EXPECT_TRUE(SourceFieldsOf("No Such Group").empty());
}

// User fields are read from the .usr template named in the product settings, under the override
// folder, with names such as prompt markers kept verbatim. Clearing the setting leaves no user
// fields.
TEST_F(DatabaseProfileFiles, UserFieldsComeFromTheTemplateInForce) {
  WriteFile("MERVO_override/UserFieldTemplates/Site.usr",
            "[REPORT_TEMPLATE]\nUSER_FIELDS = 2\nUSER_FIELD_NAME_00 = \"Job\"\n"
            "USER_FIELD_NAME_01 = \"<PROMPT2:Customer>\"\n");
  State().override_folder = folder_ + "/MERVO_override/";
  UpdateProductSettings([](ProductSettings& s) { s.user_fields_template = "Site"; });
  EXPECT_EQ(SourceFieldsOf(kUserFields), (std::vector<std::string>{"Job", "<PROMPT2:Customer>"}));
  UpdateProductSettings([](ProductSettings& s) { s.user_fields_template.clear(); });
  EXPECT_TRUE(SourceFieldsOf(kUserFields).empty());
}

}  // namespace
