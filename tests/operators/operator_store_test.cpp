// The account store: first start, adding, logins, password changes, settings and the
// current operator, against the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include "foundation/byte_rotation.h"
#include "foundation/parts.h"
#include "operator_fixture.h"
#include "operators/account_file.h"
#include "operators/password_hash.h"
#include "profiles/profile_hooks.h"

namespace {

// OnDisk parses whatever the last save wrote, so assertions on it show what a save stored rather
// than what memory holds.
class OperatorStoreTest : public OperatorTest {
 protected:
  // The accounts as the file on disk holds them.
  AccountFileContent OnDisk() { return ParseAccountFile(ReadFile(kAccountFile)); }
};

TEST_F(OperatorStoreTest, FirstStartCreatesAdministratorWithTamvi) {
  Parts parts;
  // Registering hooks the store into Parts and into the profile hooks, which is why
  // operator_name() answers below; the fixture's TearDown puts that hook back for later tests.
  RegisterOperators(parts);
  parts.load_operators();
  ASSERT_TRUE(OperatorsLoaded());
  AccountFileContent disk = OnDisk();
  ASSERT_EQ(disk.accounts.size(), 1u);
  EXPECT_EQ(disk.accounts[0].name, "Administrator");
  // A first start stores the scrypt form, not the older SHA-1 form, for the Administrator it
  // creates.
  EXPECT_EQ(StoredHashKind(disk.accounts[0].hash), HashKind::kScrypt);
  EXPECT_TRUE(PasswordMatches(disk.accounts[0].hash, "Administrator", "tamvi"));
  struct stat st;
  ASSERT_EQ(::stat(kAccountFile, &st), 0);
  // Masking with 0777 drops the file-type bits, so only the permissions are compared: owner read
  // and write, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string log = ReadFile("HBserver.log");
  // The logged path is the fixture's override folder, which ends in a backslash, followed by
  // backslash-separated parts, so it mixes separators exactly as shown.
  EXPECT_NE(log.find("\nReading Login file: " + folder_ + "/MERVO_override\\config\\login.pass\n"), std::string::npos);

  auto login = LogInOperator("Administrator", "tamvi");
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->administrator);
  EXPECT_EQ(CurrentOperator(), "Administrator");
  EXPECT_EQ(GetProfileHooks().operator_name(), "Administrator");
  // A login sets the title to "Password Accepted"; ShowOperatorStatus then replaces it with the
  // "<name> Logged In" form.
  EXPECT_EQ(OperatorWindowTitle(), "Password Accepted");
  ShowOperatorStatus();
  EXPECT_EQ(OperatorWindowTitle(), "Administrator Logged In");
}

TEST_F(OperatorStoreTest, WithoutAnOverrideFolderTheFileIsInTheServerFolder) {
  // With no override folder the account file goes under the server folder, and nothing is created
  // beneath MERVO_override.
  State().override_folder.clear();
  LoadOperators();
  EXPECT_TRUE(fs::Exists("config/login.pass"));
  EXPECT_FALSE(fs::Exists(kAccountFile));
}

TEST_F(OperatorStoreTest, LoadingLogsTheHashKindsAndNeverTheHash) {
  // The golden file holds three records and settings with login required; each record logs its
  // hash kind and its privileges in hex without leading zeros, so 0x0044 shows as 44 and 0x0F02 as
  // f02.
  WriteFile(kAccountFile, Golden("login.pass"));
  LoadOperators();
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("Operator 0: Administrator    Passwd Hash: scrypt   Priv: 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Operator 1: Dana             Passwd Hash: sha1   Priv: 44\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Operator 2: Lee              Passwd Hash: scrypt   Priv: f02\n\n\n"), std::string::npos) << log;
  // No part of a stored hash and no scrypt prefix may reach the log, only the kind name.
  EXPECT_EQ(log.find("0123abcd"), std::string::npos);
  EXPECT_EQ(log.find("$scrypt$"), std::string::npos);
  EXPECT_EQ(OperatorAccounts().size(), 3u);
  EXPECT_TRUE(GetOperatorSettings().login_required);
  // Loading never writes the file.
  EXPECT_EQ(ReadFile(kAccountFile), Golden("login.pass"));
}

TEST_F(OperatorStoreTest, TooHighACountIsClampedAndLogged) {
  std::string plain = UnscrambleBytes(Golden("login.pass"));
  // The first five bytes of the unscrambled file hold the operator count as text padded with NUL;
  // claiming 9999 still leaves only the three records the file really has, and the clamp is
  // logged.
  plain.replace(0, 5, std::string("9999\0", 5));
  WriteFile(kAccountFile, ScrambleBytes(plain));
  LoadOperators();
  EXPECT_EQ(OperatorAccounts().size(), 3u);
  EXPECT_NE(ReadFile("HBserver.log").find("Login file: 9999 operators in its header, 3 records read, 3 taken\n"),
            std::string::npos);
}

// The read stops after a 10-byte header plus 200 records of 128 bytes: 10 + 200 × 128 = 25610.
TEST_F(OperatorStoreTest, ALargerFileIsReadInItsFirst25610Bytes) {
  std::vector<OperatorAccount> accounts;
  for (int i = 0; i < 200; ++i) accounts.push_back({"op" + std::to_string(i), "", "h", 0});
  std::string plain = UnscrambleBytes(FormatAccountFile({}, accounts));
  // The header claims 300 operators and a hundred more 128-byte records of filler follow, but all
  // of them lie past byte 25610, so only 200 are taken.
  plain.replace(0, 5, std::string("300\0\0", 5));
  plain += std::string(128 * 100, 'x');  // records 200 to 299, never read
  WriteFile(kAccountFile, ScrambleBytes(plain));
  LoadOperators();
  EXPECT_EQ(OperatorAccounts().size(), 200u);
  EXPECT_NE(ReadFile("HBserver.log").find("Login file: 300 operators in its header, 200 records read, 200 taken\n"),
            std::string::npos);
}

TEST_F(OperatorStoreTest, AddingChecksNamesAndSavesTheFile) {
  LoadOperators();
  // Action "*" adds an operator; a refused add, here a duplicate name, returns 0.
  EXPECT_EQ(OperatorAction("*", "Dana", "pw1", 0x0044), 77);
  EXPECT_EQ(OperatorAction("*", "Dana", "other"), 0);
  EXPECT_EQ(OperatorWindowTitle(), "User Already Exists!");
  EXPECT_EQ(AddOperator("Dana", "x", "", 0).error, OperatorError::kExists);
  // A 32-character name, a 30-character group name, a password one byte over kPasswordLimit and an
  // empty name are each refused as bad input.
  EXPECT_EQ(AddOperator(std::string(32, 'n'), "x", "", 0).error, OperatorError::kBadInput);
  EXPECT_EQ(AddOperator("Ok", "x", std::string(30, 'g'), 0).error, OperatorError::kBadInput);
  EXPECT_EQ(AddOperator("Ok", std::string(kPasswordLimit + 1, 'p'), "", 0).error, OperatorError::kBadInput);
  EXPECT_EQ(AddOperator("", "x", "", 0).error, OperatorError::kBadInput);
  AccountFileContent disk = OnDisk();
  // Only Administrator and the first Dana reach the file: no refused add wrote anything.
  ASSERT_EQ(disk.accounts.size(), 2u);
  EXPECT_EQ(disk.accounts[1].name, "Dana");
  EXPECT_EQ(disk.accounts[1].privileges, 0x0044);
  EXPECT_TRUE(PasswordMatches(disk.accounts[1].hash, "Dana", "pw1"));
}

TEST_F(OperatorStoreTest, NamesAreComparedWithTheirCase) {
  LoadOperators();
  // Names are compared with their case, so "dana" and "Dana" are two accounts with their own
  // passwords.
  ASSERT_EQ(AddOperator("dana", "lower", "", 0x0004).error, OperatorError::kOk);
  ASSERT_EQ(AddOperator("Dana", "upper", "", 0x0040).error, OperatorError::kOk);
  EXPECT_TRUE(LogInOperator("dana", "lower"));
  // A name that matches no account in its exact case fails like a wrong password, with the same
  // title.
  EXPECT_FALSE(LogInOperator("DANA", "lower"));
  EXPECT_EQ(OperatorWindowTitle(), "Invalid Password");
  EXPECT_FALSE(LogInOperator("Dana", "lower"));
  auto upper = LogInOperator("Dana", "upper");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->privileges, 0x0040);
}

TEST_F(OperatorStoreTest, The201stOperatorIsRefused) {
  std::vector<OperatorAccount> accounts{{"Administrator", "", HashPassword("tamvi"), 0}};
  for (int i = 1; i < 200; ++i) accounts.push_back({"op" + std::to_string(i), "", "h", 0});
  WriteFile(kAccountFile, FormatAccountFile({}, accounts));
  LoadOperators();
  ASSERT_EQ(OperatorAccounts().size(), 200u);
  OperatorOutcome outcome = AddOperator("one too many", "pw", "", 0);
  // The 201st add is refused as full, both directly and through action "*", and the file keeps its
  // 200 records.
  EXPECT_EQ(outcome.error, OperatorError::kFull);
  EXPECT_EQ(OperatorAction("*", "one too many", "pw"), 0);
  EXPECT_EQ(OnDisk().accounts.size(), 200u);
}

TEST_F(OperatorStoreTest, PasswordChangeOfAnUnknownNameFailsAndSavesNothing) {
  LoadOperators();
  std::string before = ReadFile(kAccountFile);
  // Action "+" changes a password; for a name with no account it returns 0 and saves nothing,
  // while a known name returns 1.
  EXPECT_EQ(OperatorAction("+", "nobody", "pw"), 0);
  EXPECT_EQ(ChangePassword("nobody", "pw").error, OperatorError::kUnknown);
  EXPECT_EQ(ReadFile(kAccountFile), before);
  EXPECT_EQ(OperatorAction("+", "Administrator", "n3w"), 1);
  EXPECT_FALSE(LogInOperator("Administrator", "tamvi"));
  EXPECT_TRUE(LogInOperator("Administrator", "n3w"));
  // An empty password keeps the stored one.
  EXPECT_EQ(OperatorAction("+", "Administrator", ""), 1);
  EXPECT_TRUE(LogInOperator("Administrator", "n3w"));
}

TEST_F(OperatorStoreTest, AnOlderHashIsRewrittenAtTheNextGoodLogin) {
  std::vector<OperatorAccount> accounts{{"Administrator", "", LegacyPasswordHash("Administrator", "tamvi"), 0},
                                        {"Dana", "", LegacyPasswordHash("Dana", "s3cret"), 0x0004}};
  WriteFile(kAccountFile, FormatAccountFile({}, accounts));
  LoadOperators();
  // A failed login leaves the older SHA-1 hash on disk; only a successful one rewrites it as
  // scrypt.
  EXPECT_FALSE(LogInOperator("Dana", "wrong"));
  EXPECT_EQ(StoredHashKind(OnDisk().accounts[1].hash), HashKind::kLegacy);
  ASSERT_TRUE(LogInOperator("Dana", "s3cret"));
  AccountFileContent disk = OnDisk();
  EXPECT_EQ(StoredHashKind(disk.accounts[1].hash), HashKind::kScrypt);
  EXPECT_TRUE(PasswordMatches(disk.accounts[1].hash, "Dana", "s3cret"));
  EXPECT_EQ(disk.accounts[0].hash, accounts[0].hash);  // others untouched
  EXPECT_TRUE(LogInOperator("Dana", "s3cret"));
}

TEST_F(OperatorStoreTest, TheCurrentOperatorIsTheLatestLoginStillLoggedIn) {
  LoadOperators();
  ASSERT_EQ(AddOperator("Ann", "a", "", 0).error, OperatorError::kOk);
  ASSERT_EQ(AddOperator("Bo", "b", "", 0).error, OperatorError::kOk);
  EXPECT_EQ(CurrentOperator(), "");
  ASSERT_TRUE(LogInOperator("Ann", "a"));
  ASSERT_TRUE(LogInOperator("Bo", "b"));
  EXPECT_EQ(CurrentOperator(), "Bo");
  ASSERT_TRUE(LogInOperator("Ann", "a"));
  EXPECT_EQ(CurrentOperator(), "Ann");
  // This logout ends only Ann's latest login; her first one is older than Bo's, so Bo becomes
  // current.
  LogOutOperator("Ann");
  EXPECT_EQ(CurrentOperator(), "Bo");
  EXPECT_EQ(OperatorWindowTitle(), "Bo Logged In");
  // Ann's first login is still in here, yet the logout without a name leaves no current operator
  // at all.
  LogOutOperator();
  EXPECT_EQ(CurrentOperator(), "");
  EXPECT_EQ(OperatorWindowTitle(), "Operator Login : No operator is logged in!");
}

// Each login counts apart (two pages may log in under one name); a logout ends the latest
// login of its name.
TEST_F(OperatorStoreTest, EachLoginCountsApart) {
  LoadOperators();
  ASSERT_EQ(AddOperator("Dana", "d", "", 0).error, OperatorError::kOk);
  ASSERT_EQ(AddOperator("Ann", "a", "", 0).error, OperatorError::kOk);
  ASSERT_TRUE(LogInOperator("Dana", "d"));
  ASSERT_TRUE(LogInOperator("Dana", "d"));
  // Two logins under one name count apart: one logout ends only the latest, so Dana stays current.
  LogOutOperator("Dana");
  EXPECT_EQ(CurrentOperator(), "Dana");
  EXPECT_EQ(OperatorWindowTitle(), "Dana Logged In");
  LogOutOperator("Dana");
  EXPECT_EQ(CurrentOperator(), "");
  ASSERT_TRUE(LogInOperator("Ann", "a"));
  ASSERT_TRUE(LogInOperator("Dana", "d"));
  LogOutOperator("Dana");
  EXPECT_EQ(CurrentOperator(), "Ann");
  LogOutOperator("Dana");  // no login of that name is left: nothing changes
  EXPECT_EQ(CurrentOperator(), "Ann");
}

TEST_F(OperatorStoreTest, EachLoginRewritesTheClientsLocalFile) {
  Parts parts;
  // With the operators registered, a login writes an OPERATOR line into mervox_local.ini: key
  // padded with spaces, value in quotes, CRLF line end.
  RegisterOperators(parts);
  LoadOperators();
  ASSERT_EQ(AddOperator("Dana", "pw", "", 0).error, OperatorError::kOk);
  ASSERT_TRUE(LogInOperator("Dana", "pw"));
  EXPECT_NE(ReadFile("MERVO_override/config/mervox_local.ini").find("OPERATOR                    = \"Dana\"\r\n"),
            std::string::npos);
}

TEST_F(OperatorStoreTest, SettingsAreSavedAndListenersTold) {
  LoadOperators();
  // Listeners stay for the process: this one is added once and counts into static state.
  static std::atomic<int> told{0};
  static std::once_flag added;
  std::call_once(added, [] {
    AddOperatorsListener([] {
      // Listeners run outside the store's lock: they may read it.
      GetOperatorSettings();
      ++told;
    });
  });
  told = 0;
  // One successful change tells the listener exactly once.
  EXPECT_EQ(SetOperatorSettings({true, 2, 7}).error, OperatorError::kOk);
  EXPECT_EQ(told.load(), 1);
  AccountFileContent disk = OnDisk();
  EXPECT_TRUE(disk.settings.login_required);
  EXPECT_EQ(disk.settings.duration_type, 2);
  EXPECT_EQ(disk.settings.restriction, 7);
  EXPECT_TRUE(fs::Exists("MERVO_override/config/mervox_local.ini"));
  // A duration type of 3 and a restriction of 256 are refused, and the file keeps duration type 2
  // from the last good change.
  EXPECT_EQ(SetOperatorSettings({true, 3, 7}).error, OperatorError::kBadInput);
  EXPECT_EQ(SetOperatorSettings({true, 1, 256}).error, OperatorError::kBadInput);
  EXPECT_EQ(OnDisk().settings.duration_type, 2);
}

TEST(OperatorStatusLineTest, FourFormats) {
  // Duration type 0 shows "Until Logout" and ignores the minutes passed, 5 here.
  EXPECT_EQ(OperatorStatusLine("Dana", {false, 0, 0}, 5, 0), "Dana   -   Until Logout");
  // Type 1 shows the restriction and the minutes left, each as two digits: 5 minutes with 2 passed
  // gives "05" and "03".
  EXPECT_EQ(OperatorStatusLine("Dana", {false, 1, 30}, 0, 0),
            "Dana   -   Time Restriction (min) : 30   Time Remaining (min) : 30");
  EXPECT_EQ(OperatorStatusLine("Dana", {false, 1, 5}, 2, 0),
            "Dana   -   Time Restriction (min) : 05   Time Remaining (min) : 03");
  // Type 2 shows the drive restriction and the drives left, taken from the fourth argument,
  // without padding; an empty name gives "No Operator" whatever the settings.
  EXPECT_EQ(OperatorStatusLine("Dana", {false, 2, 12}, 0, 9), "Dana   -   Drive Restriction : 12   Drives Remaining : 9");
  EXPECT_EQ(OperatorStatusLine("", {false, 2, 12}, 0, 9), "No Operator");
}

}  // namespace
