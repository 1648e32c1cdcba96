// The account store when files fail it: changes the file cannot take are undone, a damaged
// or unreadable account file is never written over, and what the file holds reaches the log
// as stored, one line per record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/byte_rotation.h"
#include "operator_fixture.h"
#include "operators/account_file.h"
#include "operators/password_hash.h"

namespace {

class OperatorFailureTest : public OperatorTest {
 protected:
  // Saves fail from here on, also for root: the account file's folder becomes a regular file.
  void BlockSaves() {
    ASSERT_EQ(std::rename("MERVO_override/config", "MERVO_override/config.kept"), 0);
    WriteFile("MERVO_override/config", "");
  }
  void UnblockSaves() {
    ASSERT_EQ(::unlink("MERVO_override/config"), 0);
    ASSERT_EQ(std::rename("MERVO_override/config.kept", "MERVO_override/config"), 0);
  }
  // The log written since `from` (a size of the log taken before).
  std::string LogSince(size_t from) { return ReadFile("HBserver.log").substr(from); }
  size_t LogSize() { return ReadFile("HBserver.log").size(); }
  std::string AccountPath() { return folder_ + "/MERVO_override\\config\\login.pass"; }
};

TEST_F(OperatorFailureTest, AChangeTheFileCannotTakeIsUndone) {
  LoadOperators();
  ASSERT_EQ(AddOperator("Dana", "pw", "", 0x0004).error, OperatorError::kOk);
  const std::string before = ReadFile(kAccountFile);
  BlockSaves();
  EXPECT_EQ(AddOperator("Lee", "pw", "", 0x0040).error, OperatorError::kNotSaved);
  EXPECT_EQ(ChangePassword("Administrator", "n3w").error, OperatorError::kNotSaved);
  EXPECT_EQ(OperatorAction("+", "Dana", "other"), 0);
  EXPECT_EQ(SetOperatorPrivileges("Dana", "", 0x0F02).error, OperatorError::kNotSaved);
  EXPECT_EQ(SetOperatorSettings({true, 1, 30}).error, OperatorError::kNotSaved);
  // Memory holds what the file holds: the old passwords still log in, the new ones do not.
  EXPECT_FALSE(FindOperator("Lee"));
  EXPECT_EQ(FindOperator("Dana")->privileges, 0x0004);
  EXPECT_FALSE(GetOperatorSettings().login_required);
  EXPECT_FALSE(LogInOperator("Administrator", "n3w"));
  EXPECT_TRUE(LogInOperator("Administrator", "tamvi"));
  EXPECT_FALSE(LogInOperator("Dana", "other"));
  EXPECT_TRUE(LogInOperator("Dana", "pw"));
  UnblockSaves();
  // The next save writes none of the refused changes.
  ASSERT_TRUE(SaveOperators());
  EXPECT_EQ(ReadFile(kAccountFile), before);
}

// A file that is no regular file, or holds no Administrator, is reported with what to do;
// one that could not be read is never written over until a load reads a whole one.
TEST_F(OperatorFailureTest, ADamagedAccountFileIsReportedAndKept) {
  const std::string dana = FormatAccountFile({}, {{"Dana", "", LegacyPasswordHash("Dana", "pw"), 0x0004}});
  const struct {
    const char* kind;
    bool read;
  } cases[] = {{"fifo", false}, {"folder", false}, {"empty", true}, {"no administrator", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string kind = c.kind;
    WriteFile("MERVO_override/config/keep", "");
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(kAccountFile, 0600), 0);
    }
    if (kind == "folder") WriteFile(std::string(kAccountFile) + "/inside", "");
    if (kind == "empty") WriteFile(kAccountFile, "");
    if (kind == "no administrator") WriteFile(kAccountFile, dana);
    const size_t from = LogSize();
    LoadOperators();
    ASSERT_TRUE(OperatorsLoaded());
    std::string log = LogSince(from);
    EXPECT_NE(log.find("No Administrator in " + AccountPath() +
                       ": remove the file and restart to create Administrator anew\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Can not read " + AccountPath() + "\n") == std::string::npos, c.read) << log;
    EXPECT_EQ(SaveOperators(), c.read);
    EXPECT_EQ(AddOperator("Lee", "pw", "", 0).error, c.read ? OperatorError::kOk : OperatorError::kNotSaved);
    if (!c.read) {
      EXPECT_NE(LogSince(from).find("Can not update passwords file: "), std::string::npos);
      struct stat st;
      ASSERT_EQ(::stat(kAccountFile, &st), 0);
      EXPECT_EQ(S_ISFIFO(st.st_mode), kind == "fifo");
      EXPECT_EQ(S_ISDIR(st.st_mode), kind == "folder");
    }
    RemoveTree(folder_ + "/MERVO_override/config");
  }
  // A good load lets saves write again.
  WriteFile(kAccountFile, Golden("login.pass"));
  LoadOperators();
  EXPECT_TRUE(SaveOperators());
}

// The log shows each record's privilege bytes as stored, and a name that holds a line break
// stays on its line.
TEST_F(OperatorFailureTest, TheLogShowsStoredPrivilegesAndEscapedNames) {
  std::vector<OperatorAccount> accounts{{"Administrator", "", HashPassword("tamvi"), 0},
                                        {"Eve\nOperator 9: Administrator", "", "h", 0}};
  std::string plain = UnscrambleBytes(FormatAccountFile({}, accounts));
  plain.replace(10 + 62, 2, std::string("\x00\xFF", 2));
  plain.replace(10 + 128 + 62, 2, std::string("\xFF\xFF", 2));
  WriteFile(kAccountFile, ScrambleBytes(plain));
  LoadOperators();
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("Operator 0: Administrator    Passwd Hash: scrypt   Priv: ff\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Operator 1: Eve\\x0aOperator 9: Administrator  Passwd Hash: none   Priv: ffff\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("\nOperator 9"), std::string::npos) << log;
  EXPECT_EQ(FindOperator("Administrator")->privileges, 0);
  // A group file's unknown entry is logged with its control bytes escaped as well.
  WriteFile("Privileges/Floor.pvg",
            ScrambleBytes("[PRIVILEGE_GROUP]\r\nENTRIES = 1\r\nPRIVILEGE_0 = \"x\x1b[2Jy\"\r\n"));
  EXPECT_EQ(LoadPrivilegeGroup("Floor"), 0);
  EXPECT_NE(ReadFile("HBserver.log").find("Privilege group Floor: unknown privilege \"x\\x1b[2Jy\" skipped\n"),
            std::string::npos);
}

}  // namespace
