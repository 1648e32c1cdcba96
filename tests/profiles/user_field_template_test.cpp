// User-field templates: the written layout, reading back, the loader's bounds on client-written
// files, and the current field list kept after each profile load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "platform/fs.h"
#include "profile_fixture.h"
#include "profiles/profile_parts.h"
#include "profiles/user_field_template.h"

namespace {

// Builds a record whose display name comes from the same UserFieldDisplayName the parser uses, so
// a parsed record can be compared whole with the one written.
UserFieldRecord Field(const std::string& name, int type, const std::string& value = "") {
  return {name, UserFieldDisplayName(name), type, value};
}

// The USER_FIELDS count is written as given and need not match the number of field lines that
// follow; the edge cases rely on that mismatch.
std::string Template(int count, const std::string& fields) {
  return FormatText("[REPORT_TEMPLATE]\n  USER_FIELDS                 = %d\n", count) + fields;
}

// The index is two digits, so i = 3 gives USER_FIELD_NAME_03; the name goes between quotes
// unescaped, so control bytes, high bytes and backslashes reach the parser as they are.
std::string NameLine(int i, const std::string& name) {
  return FormatText("  USER_FIELD_NAME_%02d          = \"%s\"\n", i, name.c_str());
}

class UserFieldTemplateTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // Empties the current field list before each test, so a list left by an earlier test cannot
    // satisfy a size check.
    SetCurrentUserFields({});
  }
  // Path relative to the test folder, as WriteFile and ReadFile take it: "Site.usr" gives
  // "MERVO_override/UserFieldTemplates/Site.usr".
  std::string Usr(const std::string& name) { return "MERVO_override/UserFieldTemplates/" + name; }
};

// The written file must equal the stored golden file byte for byte, so any change in the writer's
// spacing, order, quoting or handling of these four flag and value mixes shows here.
TEST_F(UserFieldTemplateTest, WrittenLayoutIsByteExact) {
  const std::vector<UserFieldRecord> fields = {
      Field("<PROMPT2:Job Number>", kUserFieldRequired | kUserFieldDevice),
      Field("<FILE:C:\\lists\\po.txt>", kUserFieldSystem, "po list"),
      Field("Customer", kUserFieldRequired, "dropped for N/A"),
      Field("<SYSSN>", kUserFieldDevice, "kept"),
  };
  // The writer is given the bare name "Site"; the file read back on the next line shows that it
  // adds the .usr extension.
  ASSERT_TRUE(SaveUserFieldTemplate(State().override_folder, "Site", fields));
  EXPECT_EQ(ReadFile(Usr("Site.usr")), Golden("user_fields.usr"));
}

TEST_F(UserFieldTemplateTest, EveryFieldReadsBackAsWritten) {
  std::vector<UserFieldRecord> fields;
  // The name kind and the type both follow i % 4. tokens[i / 4] is indexed for every i, which
  // stays inside its three entries only while kMaxUserFields is at most 12.
  for (int i = 0; i < kMaxUserFields; ++i) {
    const std::string tokens[] = {"<SYSID>", "<SYSSN>", "<OPERATOR>"};
    // For example, i = 5 gives names[1] = "<PROMPT2:Job 5>" (5 % 4 + 1 = 2) with type
    // kUserFieldSystem and value "value 5 = x".
    const std::string names[] = {FormatText("Customer %d", i), FormatText("<PROMPT%d:Job %d>", i % 4 + 1, i),
                                 FormatText("<FILE:lists\\po%d.txt>", i), tokens[i / 4]};
    const int types[] = {kUserFieldDevice, kUserFieldSystem, kUserFieldRequired | kUserFieldSystem,
                         kUserFieldRequired | kUserFieldDevice};
    fields.push_back(Field(names[i % 4], types[i % 4], FormatText("value %d = x", i)));
  }
  // "Longest name " is 13 characters, plus 66 gives 79. The assertion ties this to
  // kUserFieldNameCapacity, so a name of exactly the capacity must survive the round trip uncut.
  fields[3].name = "Longest name " + std::string(66, 'n');
  ASSERT_EQ(fields[3].name.size(), kUserFieldNameCapacity);
  // The display name has to be recomputed after renaming, or the expected record would still carry
  // the old one.
  fields[3].display_name = UserFieldDisplayName(fields[3].name);
  // A value of exactly the value capacity must also read back whole; the edge case below shows
  // longer values being cut.
  fields[5].value = std::string(kUserFieldValueCapacity, 'v');
  std::string log;
  // Format then parse; the parser's messages land in log and are not checked. The vector
  // comparison needs every member of each record to match.
  EXPECT_EQ(ParseUserFieldTemplate(FormatUserFieldTemplate(fields), log), fields);
}

// One client-written text, how many fields the parser must return, and the expected first record;
// the first_* members are not read when count is 0.
struct EdgeCase {
  const char* what;
  std::string text;
  size_t count;
  std::string first_name, first_display, first_value;
};

TEST_F(UserFieldTemplateTest, ClientWrittenFilesLoadWithinTheLimits) {
  // Despite its name, this holds fifteen name lines F0..F14, three more than the parser keeps.
  const std::string twelve = [] {
    std::string t;
    for (int i = 0; i < 15; ++i) t += NameLine(i, FormatText("F%d", i));
    return t;
  }();
  // The count 15 is held to 12, a negative count gives no fields, and a count beyond int range
  // still gives 12. Lines with no [REPORT_TEMPLATE] section give none. The name is cut to 79, its
  // display name to 23 and the value to 259. Control and high bytes pass unchanged. A NUL ends the
  // text, so the later USER_FIELDS = 5 is never read. A PROMPT name displays the text after its
  // colon, and a FILE name displays its base name without folder or extension.
  const std::vector<EdgeCase> cases = {
      {"more than twelve", Template(15, twelve), 12, "F0", "F0", ""},
      {"negative count", Template(-4, twelve), 0, "", "", ""},
      {"huge count", "[REPORT_TEMPLATE]\nUSER_FIELDS = 99999999999\n" + twelve, 12, "F0", "F0", ""},
      {"no section", "USER_FIELDS = 2\n" + twelve, 0, "", "", ""},
      {"long texts cut", Template(1, NameLine(0, std::string(100, 'n')) + "  USER_FIELD_VALUE_00 = \"" +
                                     std::string(300, 'v') + "\"\n"),
       1, std::string(79, 'n'), std::string(23, 'n'), std::string(259, 'v')},
      {"binary bytes", Template(1, NameLine(0, std::string("A\x01\xff\x80z"))), 1, "A\x01\xff\x80z",
       "A\x01\xff\x80z", ""},
      {"text ends at a NUL", Template(1, NameLine(0, "Job")) + std::string("\0  USER_FIELDS = 5", 18), 1, "Job",
       "Job", ""},
      {"prompt field", Template(1, NameLine(0, "<PROMPT2:Job Number>")), 1, "<PROMPT2:Job Number>", "Job Number", ""},
      {"file field", Template(1, NameLine(0, "<FILE:C:\\lists\\po.txt>")), 1, "<FILE:C:\\lists\\po.txt>", "po", ""},
  };
  for (const EdgeCase& c : cases) {
    std::string log;
    std::vector<UserFieldRecord> fields = ParseUserFieldTemplate(c.text, log);
    ASSERT_EQ(fields.size(), c.count) << c.what;
    // There is no record to inspect, and the size assertion above has already covered this case.
    if (c.count == 0) continue;
    EXPECT_EQ(fields[0].name, c.first_name) << c.what;
    EXPECT_EQ(fields[0].display_name, c.first_display) << c.what;
    EXPECT_EQ(fields[0].value, c.first_value) << c.what;
    // No case writes a value type, so each parsed first field must carry the kUserFieldDevice
    // default.
    EXPECT_EQ(fields[0].value_type, kUserFieldDevice) << c.what;
  }
}

TEST_F(UserFieldTemplateTest, LoadingKeepsTheListOnFailureAndNeverWrites) {
  // The header claims 15 fields but only field 0 has lines; the load must still give 12 records,
  // and the value type 33 must be kept as the number written.
  const std::string text = Template(15, NameLine(0, "Job") + "  USER_FIELD_VALUE_TYPE_00  = 33\n");
  WriteFile(Usr("Site.usr"), text);
  WriteFile(Usr("Empty.usr"), "");
  // This template lies outside the templates folder, where only a name that climbs out of it could
  // reach it.
  WriteFile("MERVO_override/secret.usr", Template(1, NameLine(0, "Secret")));
  // The file's stat is taken before any load, so afterwards its contents, modification time and
  // inode can show that loading left it alone.
  struct stat before {};
  ASSERT_EQ(::stat(Usr("Site.usr").c_str(), &before), 0);

  ASSERT_TRUE(LoadUserFields("Site"));
  ASSERT_EQ(CurrentUserFields()->size(), 12u);
  EXPECT_EQ((*CurrentUserFields())[0].value_type, 33);
  // An empty name, a bare extension, an empty file, a missing file, and names climbing out with
  // either separator or naming a drive all fail. After each failure the 12 fields loaded from Site
  // must remain current.
  for (const char* name : {"", ".usr", "Empty", "Missing", "..\\secret", "../secret", "C:\\secret"}) {
    EXPECT_FALSE(LoadUserFields(name)) << name;
    EXPECT_EQ(CurrentUserFields()->size(), 12u) << name;
  }
  struct stat after {};
  ASSERT_EQ(::stat(Usr("Site.usr").c_str(), &after), 0);
  EXPECT_EQ(ReadFile(Usr("Site.usr")), text);
  // The same nanoseconds and the same inode mean the file was neither written in place nor
  // replaced by a new one.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

class UserFieldProfileTest : public UserFieldTemplateTest {
 protected:
  // Registered once for the whole suite, before any test loads a profile, so that LoadProductINI
  // loads the template the profile names.
  static void SetUpTestSuite() { RegisterUserFieldEditor(); }

  // Writes a profile whose only setting is the template name, makes it the active profile and
  // loads it, which must return 0.
  void LoadProfile(const std::string& template_name) {
    WriteFile("MERVO_override/PXE/Bench.pxe", "[TEMPLATES]\r\nUSER_FIELDS_TEMPLATE = \"" + template_name + "\"\r\n");
    UseProfile("Bench.pxe");
    ASSERT_EQ(LoadProductINI(1), 0);
  }
};

TEST_F(UserFieldProfileTest, EachProfileLoadLoadsItsTemplate) {
  WriteFile(Usr("Site.usr"), Template(1, NameLine(0, "<PROMPT2:Job Number>")));
  // "Other.USR" has an upper-case extension and is named with it, while "Site" is named without
  // one; both must load.
  WriteFile(Usr("Other.USR"), Template(2, NameLine(0, "Customer") + NameLine(1, "PO")));
  LoadProfile("Site");
  ASSERT_EQ(CurrentUserFields()->size(), 1u);
  EXPECT_EQ((*CurrentUserFields())[0].display_name, "Job Number");
  LoadProfile("Other.USR");
  EXPECT_EQ(CurrentUserFields()->size(), 2u);
  LoadProfile("Missing");  // the list of the template loaded last stays
  EXPECT_EQ(CurrentUserFields()->size(), 2u);
  // The setting keeps the missing name even though the field list is still the one from Other.
  EXPECT_EQ(GetProductSettings()->user_fields_template, "Missing");
}

TEST_F(UserFieldProfileTest, OnlyAConfigFolderPartRenamesTheProfilesTemplate) {
  WriteFile(Usr("old/config/Site.usr"), Template(1, NameLine(0, "Job")));
  WriteFile(Usr("siteconfig.usr"), Template(1, NameLine(0, "Job")));
  // Only the part from a folder named config onward is kept, so "old\config\Site.usr" becomes
  // "config\Site.usr". "siteconfig" contains config without any folder separator and stays as
  // written.
  LoadProfile("old\\config\\Site.usr");
  EXPECT_EQ(GetProductSettings()->user_fields_template, "config\\Site.usr");
  LoadProfile("siteconfig");
  EXPECT_EQ(GetProductSettings()->user_fields_template, "siteconfig");
}

}  // namespace
