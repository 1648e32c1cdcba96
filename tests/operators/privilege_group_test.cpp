// Privilege group files: the golden layout, names that would leave the folder, and a group
// operator's privileges at login.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/byte_rotation.h"
#include "operator_fixture.h"
#include "operators/privilege_group_file.h"
#include "operators/privileges.h"

namespace {

class PrivilegeGroupTest : public OperatorTest {};

// These are the bits named by the golden file's two entries.
constexpr uint16_t kPxe = 0x004;
constexpr uint16_t kImaging = 0x040;

// tests/operators/golden/Floor.pvg was made with Python from the text
// '[PRIVILEGE_GROUP]\r\nENTRIES   =  2\r\nPRIVILEGE_0  = "PXE Configuration"\r\n'
// 'PRIVILEGE_1  = "Imaging Configuration"\r\n', byte i rotated left by (i + 1) mod 8.
TEST_F(PrivilegeGroupTest, WritesTheGoldenFile) {
  ASSERT_TRUE(SavePrivilegeGroup("Floor", kPxe | kImaging));
  // The saved bytes must equal the golden file exactly, spacing and CRLF line ends included, and
  // the file gets owner-only permissions.
  EXPECT_EQ(ReadFile("Privileges/Floor.pvg"), Golden("Floor.pvg"));
  struct stat st;
  ASSERT_EQ(::stat("Privileges/Floor.pvg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(LoadPrivilegeGroup("Floor"), kPxe | kImaging);
  EXPECT_EQ(LoadPrivilegeGroup("floor"), kPxe | kImaging);  // file names ignore case
}

TEST_F(PrivilegeGroupTest, EveryPrivilegeReadsBack) {
  uint16_t all = 0;
  for (const PrivilegeRow& row : PrivilegeTable()) all |= row.bit;
  // No privileges, all of them, and a mixed set each survive a format and a parse unchanged; even
  // all of them fit within kPrivilegeGroupFileLimit once unscrambled.
  for (uint16_t bits : {uint16_t{0}, all, uint16_t{0x0A52}}) {
    EXPECT_EQ(ParsePrivilegeGroup(FormatPrivilegeGroup(bits)).privileges, bits);
  }
  EXPECT_LE(UnscrambleBytes(FormatPrivilegeGroup(all)).size(), kPrivilegeGroupFileLimit);
}

TEST_F(PrivilegeGroupTest, NamesThatLeaveTheFolderAreRefused) {
  // Path separators of either kind, "..", a drive colon, wildcards, quotes and a 30-character name
  // are each refused by the check, the save and the load.
  for (const std::string& name : std::vector<std::string>{"..", "../x", "a/b", "a\\b", "..\\config", "x..y", "c:d", "a*", "q\"",
                                  std::string(30, 'g')}) {
    EXPECT_FALSE(CheckGroupName(name).empty()) << name;
    EXPECT_FALSE(SavePrivilegeGroup(name, kPxe)) << name;
    EXPECT_FALSE(LoadPrivilegeGroup(name)) << name;
  }
  // No refused save creates the Privileges folder, and a 29-character name passes the check.
  EXPECT_FALSE(fs::Exists("Privileges"));
  EXPECT_TRUE(CheckGroupName(std::string(29, 'g')).empty());
}

TEST_F(PrivilegeGroupTest, HandEditedFilesReadWithinBounds) {
  struct Case {
    const char* what;
    std::string text;
    uint16_t bits;
  } cases[] = {
      {"unknown entry skipped",
       "[PRIVILEGE_GROUP]\nENTRIES = 2\nPRIVILEGE_0 = \"Nonsense\"\nPRIVILEGE_1 = \"Remote Control\"\n", 0x008},
      {"negative count", "[PRIVILEGE_GROUP]\nENTRIES = -5\nPRIVILEGE_0 = \"Remote Control\"\n", 0},
      {"huge count", "[PRIVILEGE_GROUP]\nENTRIES = 99999999\nPRIVILEGE_0 = \"Remote Control\"\n", 0x008},
      {"no count", "[PRIVILEGE_GROUP]\nPRIVILEGE_0 = \"Remote Control\"\n", 0},
      {"LF line ends", "[PRIVILEGE_GROUP]\nENTRIES   =  1\nPRIVILEGE_0  = \"PXE Configuration\"\n", kPxe},
      {"binary", std::string("\x01\xff\x00\x80[PRIVILEGE_GROUP]\x00", 22), 0},
  };
  // Each case is scrambled like a real file before parsing: an unknown entry is skipped while the
  // next one counts, a negative or missing count reads nothing, a huge count still reads the
  // entries present, LF line ends and extra spaces are accepted, and binary bytes give no
  // privileges.
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePrivilegeGroup(ScrambleBytes(c.text)).privileges, c.bits) << c.what;
  }
  // A group with no file loads no privileges.
  EXPECT_FALSE(LoadPrivilegeGroup("Missing"));
}

TEST_F(PrivilegeGroupTest, AGroupOperatorGetsExactlyTheGroupsPrivileges) {
  LoadOperators();
  ASSERT_TRUE(SavePrivilegeGroup("Floor", kPxe | kImaging));
  ASSERT_EQ(AddOperator("Dana", "pw", "Floor", 0x0F02).error, OperatorError::kOk);
  auto login = LogInOperator("Dana", "pw");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->group, "Floor");
  // At login the group's bits replace the 0x0F02 stored in the record.
  EXPECT_EQ(login->privileges, kPxe | kImaging);
  // A later change of the group file holds at the next login.
  ASSERT_TRUE(SavePrivilegeGroup("Floor", kPxe));
  // The group file is read again at each login, so the narrowed group takes effect and the account
  // in memory shows it too.
  EXPECT_EQ(LogInOperator("Dana", "pw")->privileges, kPxe);
  EXPECT_EQ(FindOperator("Dana")->privileges, kPxe);
  EXPECT_EQ(PrivilegeGroupNames(), std::vector<std::string>{"Floor"});
  // Administrator keeps the record's bits whatever group it names.
  EXPECT_EQ(SetOperatorPrivileges("Administrator", "Floor", kPxe).error, OperatorError::kBadInput);
}

}  // namespace
