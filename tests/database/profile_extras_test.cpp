/*
 * Covers the smaller database profile helpers: keys from a JSON sheet, saving and loading
 * attribute lists, the database check report, hash mappings, and refusing double quotes in profile
 * texts. The fixture tests run under TempFolderTest. Its ReadFile reads back the files these
 * helpers write, such as the attribute file, DB_Check.txt and HBserver.log.
 */
#include <gtest/gtest.h>

#include "database/attribute_file.h"
#include "database/db_check.h"
#include "database/profile_edits.h"
#include "database/sheet_columns.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// Only the first object's keys are taken. Values are skipped, including nested arrays and objects
// and strings holding commas, brackets or escaped quotes. Escapes inside keys are decoded, so the
// raw say \"hi\" becomes say "hi". An unterminated object still yields the keys read before the
// cut.
TEST(SheetKeys, FirstRowKeysSkipValues) {
  const struct {
    const char* json;
    std::vector<std::string> keys;
  } kCases[] = {
      {R"([{"Name":"Smith, John","Age":"42"},{"Name":"x","Age":"1"}])", {"Name", "Age"}},
      {R"([ { "a" : 1 , "b" : true, "c":null } ])", {"a", "b", "c"}},
      {R"([{"say \"hi\"":"a \"b\", c","next":{"x":[1,2,"]},"]},"last":"}]"}])", {"say \"hi\"", "next", "last"}},
      {R"([{"path\\":"C:\\","k":"v"}])", {"path\\", "k"}},
      {R"([])", {}},
      {R"({"error":"quota)", {"error"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(FirstRowKeys(c.json, 63), c.keys) << c.json;

  std::string many = "[{";
  for (int i = 0; i < 70; ++i) many += FormatText("\"k%d\":\"v,%d\",", i, i);
  many += "\"end\":0}]";
  std::vector<std::string> keys = FirstRowKeys(many, 63);
  // With 70 keys and a cap of 63, the first 63 are kept, k0 through k62.
  ASSERT_EQ(keys.size(), 63u);
  EXPECT_EQ(keys[62], "k62");
  // A 200-character key is cut to 127 characters.
  EXPECT_EQ(FirstRowKeys("[{\"" + std::string(200, 'n') + "\":1}]", 63).at(0).size(), 127u);
}

class ProfileExtras : public TempFolderTest {};

TEST_F(ProfileExtras, AttributeFileRoundTrip) {
  JsonAttributes attributes{{"Serial", "Model Name"}, {"Drive Serial"}};
  // The file is saved as Database/<name>_Attributes.txt with CRLF lines, SYSTEM before DEVICE,
  // two-digit indexes and a space after each closing quote.
  ASSERT_TRUE(SaveAttributeFile("Sheet", attributes));
  EXPECT_EQ(ReadFile("Database/Sheet_Attributes.txt"),
            "[SYSTEM]\r\nCOUNT     = 2\r\nATTRIBUTE_NAME_00   = \"Serial\" \r\n"
            "ATTRIBUTE_NAME_01   = \"Model Name\" \r\n\r\n[DEVICE]\r\nCOUNT     = 1\r\n"
            "ATTRIBUTE_NAME_00   = \"Drive Serial\" \r\n");
  JsonAttributes loaded;
  DatabaseProfile profile;
  profile.server = "https://api.example/db";
  // Returns 1 when the sheet's file exists and 0 when it does not.
  ASSERT_EQ(LoadAttributeFile(profile, "Sheet", loaded), 1);
  EXPECT_EQ(loaded.system, attributes.system);
  EXPECT_EQ(loaded.device, attributes.device);
  EXPECT_EQ(LoadAttributeFile(profile, "None", loaded), 0);
}

TEST_F(ProfileExtras, AttributeListsStopAtTheLimit) {
  std::vector<std::string> list;
  // AddAttribute refuses the entry past kMaxAttributes and leaves the list at the limit.
  for (size_t i = 0; i < kMaxAttributes; ++i) ASSERT_TRUE(AddAttribute(list, FormatText("a%zu", i)));
  EXPECT_FALSE(AddAttribute(list, "one more"));
  EXPECT_EQ(list.size(), kMaxAttributes);
}

// Every column gets type int, because the check looks only at the names.
ModelTable Table(const char* name, int kind, std::vector<const char*> columns) {
  ModelTable t;
  t.name = name;
  t.kind = kind;
  for (const char* c : columns) t.columns.push_back(ModelColumn{c, "int", 0, 0});
  return t;
}

// This rule line frames the report header and separates it from the findings.
const std::string kFrame = std::string(116, '-') + "\n";

TEST_F(ProfileExtras, DatabaseCheckTexts) {
  const std::string kRecid =
      " is lacking a field named 'recid' which must be a self-incrementing integer identity column.\n";
  const std::string kParent =
      "    FUTURE:  Table %s is lacking a field named 'parentid' which must be an integer column of the same size as "
      "recid.\n";
  // A missing recid on a drive table is required, but on a system table it is only future. Names
  // match case-sensitively, so RECID does not count. A table with no columns gets no finding. An
  // empty model, or one without a drive table, requires changes.
  const struct {
    const char* name;
    std::vector<ModelTable> tables;
    bool required;
    std::string findings;
  } kCases[] = {
      {"none", {}, true, "  REQUIRED:  Can not connect or no tables set up yet?\n\n\n"},
      {"all present",
       {Table("drives", kTableDrive, {"recid", "parentid"}), Table("systems", kTableSystem, {"parentid", "recid"})},
       false,
       "No obvious errors or recommendations!\n\n"},
      {"drive without recid",
       {Table("drives", kTableDrive, {"parentid"}), Table("empty", kTableSystem, {})},
       true,
       "  REQUIRED:  Table drives" + kRecid + "\n"},
      {"system without both",
       {Table("drives", kTableDrive, {"recid", "parentid"}), Table("sys", kTableSystem, {"RECID"})},
       false,
       "    FUTURE:  Table sys" + kRecid + FormatText(kParent.c_str(), "sys") + "\n"},
      {"no drive table",
       {Table("sys", kTableSystem, {"recid", "parentid"})},
       true,
       "\n  REQUIRED:  A table which contains Drive Serial Number and Erasure Results\n\n"},
  };
  for (const auto& c : kCases) {
    DatabaseModel model;
    model.tables = c.tables;
    DatabaseCheck check;
    ASSERT_TRUE(WriteDatabaseCheck(&model, check)) << c.name;
    EXPECT_EQ(check.changes_required, c.required) << c.name;
    const std::string header = kFrame +
                               "                               Database notification v1   (v14.2.0.b)\n" + kFrame;
    // The text opens with the framed header, and the findings follow the next rule line and one
    // blank line.
    ASSERT_EQ(check.text.compare(0, header.size(), header), 0) << c.name;
    size_t body = check.text.find(kFrame + "\n", header.size());
    ASSERT_NE(body, std::string::npos) << c.name;
    EXPECT_EQ(check.text.substr(body + kFrame.size() + 1), c.findings) << c.name;
    // The same text is written to DB_Check.txt with CRLF line ends.
    EXPECT_EQ(ReadFile("DB_Check.txt"), fs::ToCrLf(check.text)) << c.name;
  }
  // A null model gives the same findings as an empty one.
  EXPECT_EQ(CheckDatabase(nullptr).text.substr(CheckDatabase(nullptr).text.rfind(kFrame) + kFrame.size() + 1),
            "  REQUIRED:  Can not connect or no tables set up yet?\n\n\n");
  std::string log = ReadFile("HBserver.log");
  // The findings are also copied to the server log under a DB_Check heading.
  EXPECT_NE(log.find("DB_Check\n-------------------\n"), std::string::npos);
  EXPECT_NE(log.find("  REQUIRED:  Table drives" + kRecid), std::string::npos);
}

TEST_F(ProfileExtras, HashMappingsAreAddedOnceAndSaved) {
  DatabaseProfile profile;
  profile.mappings = {{"drives", "serial", "varchar(64)", kDeviceFields, "Serial Number"}};
  ASSERT_TRUE(AddHashMapping(profile, "drives", "Prod"));
  ASSERT_TRUE(AddHashMapping(profile, "drives", "Prod"));
  // The second call added nothing, so there are three mappings, not five.
  ASSERT_EQ(profile.mappings.size(), 3u);
  // The hash and key mappings are appended after the existing one, on the same table and field
  // set.
  EXPECT_EQ(profile.mappings[1], (FieldMapping{"drives", "HASH", "varchar(64)", kDeviceFields, "Erasure Security Hash"}));
  EXPECT_EQ(profile.mappings[2],
            (FieldMapping{"drives", "HASH_KEY", "varchar(32)", kDeviceFields, "Erasure Security Key"}));
  DatabaseProfile saved;
  // AddHashMapping saves the profile under the given name, so loading "Prod" returns the same
  // list.
  ASSERT_EQ(LoadDatabaseConfig("Prod", saved), 1);
  EXPECT_EQ(saved.mappings, profile.mappings);

  // With one slot left the pair does not fit, so neither mapping is added.
  profile.mappings.resize(kMaxMappings - 1, profile.mappings[0]);
  EXPECT_FALSE(AddHashMapping(profile, "other", "Prod"));
  EXPECT_EQ(profile.mappings.size(), static_cast<size_t>(kMaxMappings - 1));
}

TEST(ProfileTexts, DoubleQuotesAreRefusedByField) {
  DatabaseProfile profile;
  profile.server = "db";
  profile.password = "pa'ss";
  // A single quote is allowed.
  EXPECT_EQ(ProfileTextProblem(profile), "");
  std::string DatabaseProfile::*const kFields[] = {&DatabaseProfile::server, &DatabaseProfile::database,
                                                   &DatabaseProfile::user, &DatabaseProfile::password,
                                                   &DatabaseProfile::json_key_name, &DatabaseProfile::json_key_value};
  const char* const kLabels[] = {"SERVER", "DATABASE", "USER", "PASSWORD", "JSON_API_KEY_NAME", "JSON_API_KEY_VALUE"};
  for (size_t i = 0; i < std::size(kFields); ++i) {
    DatabaseProfile bad = profile;
    bad.*kFields[i] = "ab\"c";
    // The message starts with the field's label; rfind at position 0 checks only that prefix.
    EXPECT_EQ(ProfileTextProblem(bad).rfind(kLabels[i], 0), 0u) << kLabels[i];
  }
}

}  // namespace
