// The profile list "profiles.ini": its written layout, reading it back within bounds, and
// the first list written when the panel opens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_list.h"
#include "profile_fixture.h"

namespace {

// Reads profiles.ini as raw bytes, so layout and line ends are compared exactly.
class ProfileListTest : public ProfileTest {
 protected:
  std::string ListFile() { return ReadFile("MERVO_override/PXE/profiles.ini"); }
};

// The golden file fixes the exact bytes, CRLF line ends included.
TEST_F(ProfileListTest, SavedFileMatchesTheClientLayout) {
  ProfileList list{kUserSelectsProfile, "Pick a profile", {"Laptop", "Desktop Fast", "Create New WIM Image"}};
  ASSERT_TRUE(SaveProfileList(list));
  // The name keys are padded to 15 characters; the longer keys have one blank before "=".
  EXPECT_EQ(ListFile(), Golden("profiles.ini"));
  EXPECT_NE(ListFile().find("PROFILE_NAME_0  = \"Laptop\"\r\n"), std::string::npos);
  EXPECT_NE(ListFile().find("ENABLE_PROFILE_SELECTION = 1\r\n"), std::string::npos);
  // Saving makes the list current without a LoadProfileINI.
  EXPECT_EQ(CurrentProfileList().names, list.names);
}

// A full list of kMaxProfileNames names ("Profile 00" onwards) and a non-ASCII title. Save then
// load must return every field unchanged; LoadProfileINI returns 1 when it read a file.
TEST_F(ProfileListTest, EveryFieldReadsBack) {
  ProfileList list{kUseChassisProfile, "Title \xC3\xA9", {}};
  for (int i = 0; i < kMaxProfileNames; ++i) list.names.push_back(FormatText("Profile %02d", i));
  ASSERT_TRUE(SaveProfileList(list));
  ASSERT_EQ(LoadProfileINI(), 1);
  ProfileList back = CurrentProfileList();
  EXPECT_EQ(back.enable_selection, list.enable_selection);
  EXPECT_EQ(back.title, list.title);
  EXPECT_EQ(back.names, list.names);
}

TEST_F(ProfileListTest, WrittenValuesStayWithinTheirFields) {
  // Worked: the 300-character title is cut to kProfileTitleCapacity, the 400-character name to
  // kProfileNameCapacity, and the 72 names to kMaxProfileNames. A quote becomes an apostrophe and
  // CR and LF each become a blank, so "a\"b\r\nc" reads back as "a'b  c".
  ProfileList list{kUserSelectsProfile, std::string(300, 't'), {std::string(400, 'n'), "a\"b\r\nc"}};
  for (int i = 0; i < 70; ++i) list.names.push_back("x");
  ASSERT_TRUE(SaveProfileList(list));
  ProfileList back = ParseProfileList(ListFile());
  EXPECT_EQ(back.title, std::string(kProfileTitleCapacity, 't'));
  ASSERT_EQ(back.names.size(), static_cast<size_t>(kMaxProfileNames));
  EXPECT_EQ(back.names[0], std::string(kProfileNameCapacity, 'n'));
  EXPECT_EQ(back.names[1], "a'b  c");
}

// text is the raw file; enable, title and names are what the load must give.
struct ReadCase {
  const char* name;
  std::string text;
  int enable;
  std::string title;
  std::vector<std::string> names;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileListRead : public ProfileListTest, public ::testing::WithParamInterface<ReadCase> {};

// However far a load corrects the values, it never writes the file back; the last check compares
// the bytes.
TEST_P(ProfileListRead, LoadsWithinBoundsAndNeverRewrites) {
  const ReadCase& c = GetParam();
  WriteFile("MERVO_override/PXE/profiles.ini", c.text);
  ASSERT_EQ(LoadProfileINI(), 1);
  ProfileList list = CurrentProfileList();
  EXPECT_EQ(list.enable_selection, c.enable);
  EXPECT_EQ(list.title, c.title);
  EXPECT_EQ(list.names, c.names);
  EXPECT_EQ(ListFile(), c.text);
}

// A count at the int maximum over 65 name keys; reading must stop at kMaxProfileNames, not trust
// the count.
std::string HugeCount() {
  std::string text = "[INTERFACE]\nPROFILE_SELECTION_NUM = 2147483647\n[PROFILE]\n";
  for (int i = 0; i < 65; ++i) text += FormatText("PROFILE_NAME_%d = \"p%d\"\n", i, i);
  return text;
}

// The names p0 to p(n-1), as HugeCount writes them.
std::vector<std::string> FirstNames(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(FormatText("p%d", i));
  return names;
}

// An empty title reads as kDefaultProfileTitle. A negative count reads no names, and a count of 2
// with no name keys reads two empty names. The binary case passes its length, 49, so the embedded
// NUL stays in the string, and mode 2 is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileListRead,
    ::testing::Values(
        ReadCase{"EmptyTitleGetsTheDefault", "[INTERFACE]\r\nENABLE_PROFILE_SELECTION = 1\r\n", 1,
                 kDefaultProfileTitle, {}},
        ReadCase{"NegativeCount", "[INTERFACE]\nPROFILE_SELECTION_NUM = -5\n[PROFILE]\nPROFILE_NAME_0 = \"a\"\n", 0,
                 kDefaultProfileTitle, {}},
        ReadCase{"HugeCountReadsSixty", HugeCount(), 0, kDefaultProfileTitle, FirstNames(kMaxProfileNames)},
        ReadCase{"MissingNamesReadEmpty", "[INTERFACE]\nPROFILE_SELECTION_NUM = 2\n", 0, kDefaultProfileTitle,
                 {"", ""}},
        ReadCase{"BinaryBytes",
                 std::string("[INTERFACE]\nENABLE_PROFILE_SELECTION = 2\n\0\xff\n[PROFILE]\n", 49), 2,
                 kDefaultProfileTitle, {}}));

// With no file, LoadProfileINI returns 0 and clears the current list; the title stays empty rather
// than taking the default a file with an empty title would get.
TEST_F(ProfileListTest, NoFileLoadsAnEmptyList) {
  SaveProfileList({kUserSelectsProfile, "t", {"a"}});
  std::remove((folder_ + "/MERVO_override/PXE/profiles.ini").c_str());
  EXPECT_EQ(LoadProfileINI(), 0);
  ProfileList list = CurrentProfileList();
  EXPECT_EQ(list.enable_selection, 0);
  EXPECT_TRUE(list.title.empty());
  EXPECT_TRUE(list.names.empty());
}

// The golden list holds three names, and the log reports that count beside the mode.
TEST_F(ProfileListTest, LoadLogsWhatItRead) {
  WriteFile("MERVO_override/PXE/profiles.ini", Golden("profiles.ini"));
  ResetLogFirstWrite();
  ASSERT_EQ(LoadProfileINI(), 1);
  std::string log = ReadFile(kLogPath);
  EXPECT_NE(log.find("LoadProfileINI()\n"), std::string::npos);
  EXPECT_NE(log.find("Profiles Enabled = 1 (3 profiles in list)\n"), std::string::npos);
  EXPECT_NE(log.find("Use Chassis Profile : 0\n"), std::string::npos);
}

TEST_F(ProfileListTest, AFirstListOffersEveryProfileFileOnceTheServerProfileExists) {
  WriteFile("MERVO_override/PXE/Zeta.pxe", "x");
  WriteFile("MERVO_override/PXE/alpha.PXE", "x");
  WriteFile("MERVO_override/PXE/folder.pxe/inner", "x");
  WriteFile("MERVO_override/PXE/notes.txt", "x");
  CreateProfileList();
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/profiles.ini")) << "no server profile yet";
  WriteFile("MERVO_override/config/mervox.ini", "[COMMENT]\n");
  CreateProfileList();
  EXPECT_EQ(ParseProfileList(ListFile()).names, (std::vector<std::string>{"alpha", "Zeta"}));
  EXPECT_NE(ListFile().find("PROFILE_SELECTION_TITLE = \"Choose the PXE Profile to use\"\r\n"), std::string::npos);
  WriteFile("MERVO_override/PXE/profiles.ini", "kept");
  CreateProfileList();
  EXPECT_EQ(ListFile(), "kept");
}

// Without an override folder, SaveProfileList returns false, ChangeProfileList returns kFailed,
// the current list keeps "kept", and CreateProfileList writes nothing.
TEST_F(ProfileListTest, NothingIsWrittenWithoutAnOverrideFolder) {
  ASSERT_TRUE(SaveProfileList({kUserSelectsProfile, "t", {"kept"}}));
  State().override_folder.clear();
  EXPECT_FALSE(SaveProfileList({kUserSelectsProfile, "t", {"a"}}));
  EXPECT_EQ(CurrentProfileList().names, (std::vector<std::string>{"kept"})) << "an unwritten list is not the current one";
  EXPECT_EQ(ChangeProfileList([](ProfileList& list) {
              list.names.push_back("b");
              return true;
            }),
            ListChange::kFailed);
  EXPECT_EQ(CurrentProfileList().names, (std::vector<std::string>{"kept"}));
  std::remove((folder_ + "/MERVO_override/PXE/profiles.ini").c_str());
  CreateProfileList();
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/profiles.ini"));
}

// Only changes that reach the file publish: the first save and the kSaved change, two in all. A
// callback returning false gives kUnchanged, and the failed save publishes nothing.
TEST_F(ProfileListTest, OnlyAWrittenListIsPublished) {
  std::vector<OptionList> published;
  GetProfileHooks().publish_option_list = [&](OptionList kind) { published.push_back(kind); };
  ASSERT_TRUE(SaveProfileList({kUserSelectsProfile, "t", {"a"}}));
  EXPECT_EQ(ChangeProfileList([](ProfileList&) { return false; }), ListChange::kUnchanged);
  EXPECT_EQ(ChangeProfileList([](ProfileList& list) {
              list.names.push_back("b");
              return true;
            }),
            ListChange::kSaved);
  State().override_folder.clear();
  EXPECT_FALSE(SaveProfileList({kUserSelectsProfile, "t", {"c"}}));
  GetProfileHooks().publish_option_list = [](OptionList) {};
  EXPECT_EQ(published, (std::vector<OptionList>{OptionList::kProfiles, OptionList::kProfiles}));
}

// Changes made side by side with loads each keep every name the others added.
TEST_F(ProfileListTest, ChangesAndLoadsNeverLoseANameAddedBeside) {
  ASSERT_TRUE(SaveProfileList({kUserSelectsProfile, "t", {}}));
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        LoadProfileINI();
        ChangeProfileList([&](ProfileList& list) {
          list.names.push_back(FormatText("p%d-%d", t, i));
          return true;
        });
      }
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_EQ(LoadProfileINI(), 1);
  ProfileList list = CurrentProfileList();
  EXPECT_EQ(list.names.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(list.title, "t");
}

// The backslash paths and "FULL.ini" for full.ini show that lookup maps backslashes and ignores
// case. An empty file, a FIFO, a folder and a missing path all count as not non-empty.
TEST_F(ProfileListTest, OnlyARegularFileWithBytesIsNonEmpty) {
  WriteFile("MERVO_override/config/empty.ini", "");
  WriteFile("MERVO_override/config/full.ini", "x");
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/config/fifo.ini").c_str(), 0600), 0);
  EXPECT_FALSE(fs::IsNonEmptyFile(State().override_folder + "config\\empty.ini"));
  EXPECT_TRUE(fs::IsNonEmptyFile(State().override_folder + "config\\FULL.ini"));
  EXPECT_FALSE(fs::IsNonEmptyFile(State().override_folder + "config\\fifo.ini"));
  EXPECT_FALSE(fs::IsNonEmptyFile(State().override_folder + "config"));
  EXPECT_FALSE(fs::IsNonEmptyFile(State().override_folder + "config\\missing.ini"));
}

// A server profile that is a FIFO counts as absent, so no first list is written even though
// Zeta.pxe is there.
TEST_F(ProfileListTest, AServerProfileThatIsNoFileWritesNoFirstList) {
  WriteFile("MERVO_override/PXE/Zeta.pxe", "x");
  fs::CreateDirectories(folder_ + "/MERVO_override/config");
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/config/mervox.ini").c_str(), 0600), 0);
  CreateProfileList();  // a reader of the FIFO would wait for ever
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/profiles.ini"));
}

// Names holding a double quote or PROFILE_NAME_ are left out, each logged as "not offered"; only
// Good is listed.
TEST_F(ProfileListTest, AFirstListLeavesOutNamesTheClientsWouldMisread) {
  WriteFile("MERVO_override/PXE/Good.pxe", "x");
  WriteFile("MERVO_override/PXE/Say \"hi\".pxe", "x");
  WriteFile("MERVO_override/PXE/x PROFILE_NAME_1.pxe", "x");
  WriteFile("MERVO_override/config/mervox.ini", "[COMMENT]\n");
  ResetLogFirstWrite();
  CreateProfileList();
  EXPECT_EQ(ParseProfileList(ListFile()).names, (std::vector<std::string>{"Good"}));
  std::string log = ReadFile(kLogPath);
  EXPECT_NE(log.find("Say \"hi\".pxe not offered"), std::string::npos);
  EXPECT_NE(log.find("x PROFILE_NAME_1.pxe not offered"), std::string::npos);
}

// An empty result means the name is accepted. Blanks, a hyphen, digits and apostrophes pass; a
// double quote or a PROFILE_NAME_ key inside the name gives a fault text.
TEST_F(ProfileListTest, NamesTheClientsWouldMisreadHaveAFault) {
  EXPECT_EQ(ProfileNameFault("Laptop Fast-2 'x'"), "");
  EXPECT_NE(ProfileNameFault("a\"b"), "");
  EXPECT_NE(ProfileNameFault("aPROFILE_NAME_3"), "");
}

}  // namespace
