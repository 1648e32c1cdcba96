// The PXE panel's profile-choice area driven as a console would: list mode and chassis mode,
// their boxes, the commit, and the list upkeep of save-as and delete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_list.h"
#include "profiles/pxe_panel.h"
#include "profiles/pxe_windows.h"
#include "profile_fixture.h"
#include "support/scripted_console.h"

namespace {

// Fixture with two listed profiles, Laptop and Desktop, a server profile at config/mervox.ini, and
// Laptop as the active profile.
class ProfileChoiceTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    WriteFile("MERVO_override/PXE/Laptop.pxe", "[COMMENT]\r\nCOMMENT1 = \"laptops\"\r\n");
    WriteFile("MERVO_override/PXE/Desktop.pxe", "[COMMENT]\r\nCOMMENT1 = \"desktops\"\r\n");
    // The server profile must exist, or CreateProfileList writes no first list, as the list tests
    // show.
    WriteFile("MERVO_override/config/mervox.ini", "[COMMENT]\r\n");
    UseProfile("Laptop.pxe");
    // Records each published option-list kind so the tests can count publishes. TearDown puts back
    // a no-op because this lambda captures `this`, which does not outlive the fixture.
    GetProfileHooks().publish_option_list = [this](OptionList kind) { published.push_back(kind); };
  }

  void TearDown() override {
    GetProfileHooks().publish_option_list = [](OptionList) {};
    ProfileTest::TearDown();
  }

  // An opening as the server does it: the list steps first.
  void Open() {
    // CreateProfileList may write profiles.ini, LoadProfileINI makes it the current list, and only
    // then does panel.Open build its fields from that list.
    CreateProfileList();
    LoadProfileINI();
    panel.Open();
  }

  // Returns the field with this key; a missing key fails the test but still returns an empty field
  // so the caller can go on.
  PanelField Field(const std::string& key) {
    for (const PanelField& f : panel.Fields()) {
      if (f.key == key) return f;
    }
    ADD_FAILURE() << "no field " << key;
    return {};
  }

  // A missing command fails the test and reads as disabled.
  bool Enabled(const std::string& command) {
    for (const PanelCommand& c : panel.Commands()) {
      if (c.name == command) return c.enabled;
    }
    ADD_FAILURE() << "no command " << command;
    return false;
  }

  // Every box the scripted console showed, in order, as "title: text", so a whole exchange
  // compares in one check.
  std::vector<std::string> Questions() {
    std::vector<std::string> out;
    for (const auto& box : console.Boxes()) out.push_back(box.title + ": " + box.text);
    return out;
  }

  ScriptedConsole console;
  PxePanel panel;
  std::vector<OptionList> published;
};

// Worked: the choices are the two image-creation entries followed by the profile files in order,
// so index 0 is WIM, 1 is ZPXIF, 2 is Desktop and 3 is Laptop. A saved list of {"Laptop"} shows as
// "3", and committing "3,0,2" saves the names in choice order (WIM, Desktop, Laptop), not in the
// order they were given.
TEST_F(ProfileChoiceTest, UserSelectsModeCommitsTheChosenProfilesInListOrder) {
  Open();
  // The first list offers every profile file there is.
  EXPECT_EQ(CurrentProfileList().names, (std::vector<std::string>{"Desktop", "Laptop"}));
  // Mode 0 with an empty title; the reopened panel shows the empty title as the default title.
  SaveProfileList({0, "", {"Laptop"}});
  Open();
  PanelField list = Field(kProfileListKey);
  EXPECT_EQ(list.label, "PXE Profile List (selected)");
  EXPECT_EQ(list.choices,
            (std::vector<std::string>{"Create New WIM Image", "Create New ZPXIF Image", "Desktop", "Laptop"}));
  EXPECT_EQ(list.value, "3");
  EXPECT_EQ(Field(kProfileSelectionKey).value, "0");
  EXPECT_EQ(Field(kProfileTitleKey).value, "Choose the PXE Profile to use");
  EXPECT_FALSE(Enabled(kCommitCommand)) << "nothing pending";

  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "1"));
  ASSERT_TRUE(panel.SetField(kProfileTitleKey, "Pick one"));
  ASSERT_TRUE(panel.SetField(kProfileListKey, "3,0,2"));
  // Field edits stay in the panel; profiles.ini is only rewritten by the commit.
  EXPECT_EQ(ReadFile("MERVO_override/PXE/profiles.ini").find("Pick one"), std::string::npos) << "held until commit";
  EXPECT_TRUE(Enabled(kCommitCommand));
  ASSERT_TRUE(panel.Run(kCommitCommand));
  ProfileList saved = ParseProfileList(ReadFile("MERVO_override/PXE/profiles.ini"));
  EXPECT_EQ(saved.enable_selection, 1);
  EXPECT_EQ(saved.title, "Pick one");
  EXPECT_EQ(saved.names, (std::vector<std::string>{"Create New WIM Image", "Desktop", "Laptop"}));
  // After the commit nothing is pending, so the commit is disabled again.
  EXPECT_FALSE(Enabled(kCommitCommand));
}

// Five refusals, each returning false and changing neither the panel nor the file. Selection "3"
// lies past the modes 0 to 2, and "0" is refused while mode 0 offers no list. In mode 1, a
// 128-character title is over the 127 limit and "9" is past the four choices. Only the two title
// refusals show a box.
TEST_F(ProfileChoiceTest, RefusedValuesLeaveTheFileAsItWas) {
  Open();
  std::string before = ReadFile("MERVO_override/PXE/profiles.ini");
  EXPECT_FALSE(panel.SetField(kProfileSelectionKey, "3"));
  EXPECT_FALSE(panel.SetField(kProfileListKey, "0")) << "the list is not offered in default mode";
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "1"));
  EXPECT_FALSE(panel.SetField(kProfileTitleKey, std::string(128, 't')));
  EXPECT_FALSE(panel.SetField(kProfileListKey, "9"));
  EXPECT_FALSE(panel.SetField(kProfileTitleKey, "x PROFILE_SELECTION_NUM = 60"));
  EXPECT_EQ(Field(kProfileTitleKey).value, "Choose the PXE Profile to use");
  EXPECT_EQ(ReadFile("MERVO_override/PXE/profiles.ini"), before);
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Invalid Value: The profile choice title holds at most 127 characters.",
                                       "Invalid Value: The profile choice title cannot hold PROFILE_SELECTION_NUM, "
                                       "which the clients would read in its place."}));
}

// chosen is a comma list of chassis indices, empty to choose none. answers are queued for the
// console's boxes. copied tells whether Laptop.pxe ends up in Profile_Desktop and Profile_Mac.
// saved_mode is the ENABLE_PROFILE_SELECTION found in profiles.ini afterwards.
struct ChassisCase {
  const char* name;
  std::string chosen;
  std::vector<Answer> answers;
  std::vector<std::string> questions;
  bool copied;
  int saved_mode;
};

// gtest calls this to print a parameter, so a failing case is named by its name field rather than
// dumped as bytes.
void PrintTo(const ChassisCase& c, std::ostream* os) { *os << c.name; }

class ChassisCommit : public ProfileChoiceTest, public ::testing::WithParamInterface<ChassisCase> {};

// The expected box texts, as Questions joins them: title, ": ", then text.
const char* const kNoneAsked = "Assigning Chassis Profile: No Chassis Profile Selected.\r\n\r\nDo you wish to exit this mode?";
const char* const kAssignAsked =
    "Assigning Chassis Profile: This will assign the current PXE Profile to the selected\r\nChassis PXE Profile(s)."
    "\r\n\r\nHit Yes to continue and No to exit this mode.";

// Mode 2 lists ten fixed chassis file names. A name is marked "(hit update to configure)" unless
// its file holds bytes. Profile_Server.pxe exists but is empty, so it is still marked, while
// Profile_Desktop.pxe is not.
TEST_P(ChassisCommit, AsksBeforeCopyingTheCurrentProfile) {
  const ChassisCase& c = GetParam();
  WriteFile("MERVO_override/PXE/Profile_Desktop.pxe", "old desktop");
  WriteFile("MERVO_override/PXE/Profile_Server.pxe", "");
  Open();
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "2"));
  PanelField list = Field(kProfileListKey);
  EXPECT_EQ(list.label, "Chassis PXE Files");
  ASSERT_EQ(list.choices.size(), 10u);
  EXPECT_EQ(list.choices[0], "Profile_Laptop.pxe (hit update to configure)");
  EXPECT_EQ(list.choices[1], "Profile_Desktop.pxe");
  EXPECT_EQ(list.choices[2], "Profile_Server.pxe (hit update to configure)");
  EXPECT_EQ(list.choices[9], "Profile_Mac.pxe (hit update to configure)");
  if (!c.chosen.empty()) {
    ASSERT_TRUE(panel.SetField(kProfileListKey, c.chosen));
  }
  for (Answer a : c.answers) console.Answer(a);
  // The result is not checked because it differs from case to case; the files and boxes are
  // checked instead.
  panel.Run(kCommitCommand);
  EXPECT_EQ(Questions(), c.questions);
  std::string laptop = ReadFile("MERVO_override/PXE/Laptop.pxe");
  // Only the chosen indices 1 (Desktop) and 9 (Mac) are copied to. Mac has no file before the
  // commit, so the copy creates it.
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Profile_Desktop.pxe"), c.copied ? laptop : "old desktop");
  EXPECT_EQ(fs::Exists("MERVO_override/PXE/Profile_Mac.pxe"), c.copied);
  if (c.copied) {
    EXPECT_EQ(ReadFile("MERVO_override/PXE/Profile_Mac.pxe"), laptop);
  }
  // Mode 2 is saved only when the copy goes ahead. Declining, or having nothing chosen, leaves the
  // 0 from the first list.
  EXPECT_EQ(ParseProfileList(ReadFile("MERVO_override/PXE/profiles.ini")).enable_selection, c.saved_mode);
  if (c.copied) {
    // After the copy the panel rebuilds its choices, and Mac, now a file with bytes, loses its
    // marker.
    EXPECT_EQ(Field(kProfileListKey).choices[9], "Profile_Mac.pxe") << "reloaded";
  }
}

// With nothing chosen, No and Yes both answer the question about leaving the mode. With indices 1
// and 9 chosen, they answer the assign question, and only Yes copies.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChassisCommit,
    ::testing::Values(ChassisCase{"NothingChosenStays", "", {Answer::kNo}, {kNoneAsked}, false, 0},
                      ChassisCase{"NothingChosenExits", "", {Answer::kYes}, {kNoneAsked}, false, 0},
                      ChassisCase{"ChosenButNo", "1,9", {Answer::kNo}, {kAssignAsked}, false, 0},
                      ChassisCase{"ChosenAndYes", "1,9", {Answer::kYes}, {kAssignAsked}, true, 2}));

// A new name is appended and published once. "Laptop.pxe" loses its ".pxe" and matches the listed
// Laptop, so it asks to replace the file and publishes nothing. Deleting the active profile
// removes its name and publishes again.
TEST_F(ProfileChoiceTest, SaveAsAddsANewNameAndDeleteTakesItOut) {
  Open();
  SaveProfileList({1, "t", {"Laptop"}});
  published.clear();
  ASSERT_TRUE(panel.Run("save_as", "Bench"));
  EXPECT_EQ(ParseProfileList(ReadFile("MERVO_override/PXE/profiles.ini")).names,
            (std::vector<std::string>{"Laptop", "Bench"}));
  EXPECT_EQ(published, (std::vector<OptionList>{OptionList::kProfiles}));
  console.Answer(Answer::kYes);  // replace the file
  ASSERT_TRUE(panel.Run("save_as", "Laptop.pxe"));
  EXPECT_EQ(published.size(), 1u) << "a name already listed publishes nothing";

  // Delete acts on the active profile, so Bench becomes active first.
  UseProfile("Bench.pxe");
  console.Answer(Answer::kYes);
  ASSERT_TRUE(panel.Run("delete"));
  EXPECT_EQ(ParseProfileList(ReadFile("MERVO_override/PXE/profiles.ini")).names, (std::vector<std::string>{"Laptop"}));
  EXPECT_EQ(published.size(), 2u);
}

// One kProfiles publish per commit in each mode: list mode, back to default mode, then chassis
// mode after the copy is confirmed.
TEST_F(ProfileChoiceTest, EveryCommittedListIsPublished) {
  Open();
  published.clear();
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "1"));
  ASSERT_TRUE(panel.SetField(kProfileListKey, "3"));
  ASSERT_TRUE(panel.Run(kCommitCommand));
  EXPECT_EQ(published.size(), 1u);
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "0"));
  ASSERT_TRUE(panel.Run(kCommitCommand));
  EXPECT_EQ(published.size(), 2u) << "back to the default profile";
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "2"));
  // In mode 2, index 0 is Profile_Laptop.pxe; the queued Yes answers the assign question.
  ASSERT_TRUE(panel.SetField(kProfileListKey, "0"));
  console.Answer(Answer::kYes);
  ASSERT_TRUE(panel.Run(kCommitCommand));
  EXPECT_EQ(published, (std::vector<OptionList>(3, OptionList::kProfiles)));
}

// The chassis profiles are byte copies of the current one, whatever its line ends.
TEST_F(ProfileChoiceTest, ChassisProfilesAreByteCopies) {
  // LF-only lines and a stray CR before a CRLF; the copies must keep them exactly, not normalise
  // them.
  const std::string bytes = "[COMMENT]\nCOMMENT1 = \"lf only\"\nCOMMENT2 = \"odd\"\r\r\n";
  WriteFile("MERVO_override/PXE/Laptop.pxe", bytes);
  Open();
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "2"));
  // Indices 0 and 9 are Profile_Laptop.pxe and Profile_Mac.pxe.
  ASSERT_TRUE(panel.SetField(kProfileListKey, "0,9"));
  console.Answer(Answer::kYes);
  ASSERT_TRUE(panel.Run(kCommitCommand));
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Profile_Laptop.pxe"), bytes);
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Profile_Mac.pxe"), bytes);
}

// Two FIFOs. Profile_Tablet.pxe (chassis index 3) must be shown as unconfigured without being
// opened, since opening a FIFO for reading waits for a writer. Pipe.pxe as the active profile
// cannot be read as a file, so the commit fails with a box and copies nothing.
TEST_F(ProfileChoiceTest, ChassisFilesThatAreNoFilesAreNeitherReadNorCopied) {
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/PXE/Profile_Tablet.pxe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/PXE/Pipe.pxe").c_str(), 0600), 0);
  Open();
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "2"));
  EXPECT_EQ(Field(kProfileListKey).choices[3], "Profile_Tablet.pxe (hit update to configure)");
  UseProfile("Pipe.pxe");
  ASSERT_TRUE(panel.SetField(kProfileListKey, "9"));
  console.Answer(Answer::kYes);
  EXPECT_FALSE(panel.Run(kCommitCommand));
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/Profile_Mac.pxe"));
  // The box carries the active path as UseProfile built it, with the backslash before the file
  // name.
  EXPECT_EQ(Questions().back(), "Assigning Chassis Profile: The current PXE profile could not be read: " +
                                    State().override_folder + "PXE\\Pipe.pxe");
}

// File names match ignoring case, and so do the listed names.
TEST_F(ProfileChoiceTest, ListedNamesMatchTheirFilesIgnoringCase) {
  // Worked: the choices become WIM, ZPXIF, Bench, Desktop and Laptop, so a saved "laptop" matching
  // Laptop.pxe shows as "4".
  WriteFile("MERVO_override/PXE/Bench.pxe", "[COMMENT]\r\n");
  Open();
  SaveProfileList({1, "t", {"laptop"}});
  Open();
  EXPECT_EQ(Field(kProfileListKey).value, "4") << "laptop is Laptop";
  console.Answer(Answer::kYes);  // replace the file
  // "LAPTOP" hits the existing Laptop.pxe, which asks to replace it. The list keeps its own
  // spelling "laptop" and gains no entry.
  ASSERT_TRUE(panel.Run("save_as", "LAPTOP"));
  EXPECT_EQ(CurrentProfileList().names, (std::vector<std::string>{"laptop"}));
  console.Answer(Answer::kYes);
  // "bench" matches the existing Bench.pxe; the list takes the file's spelling, and the Yes
  // answers the replace question.
  ASSERT_TRUE(panel.Run("save_as", "bench"));
  EXPECT_EQ(CurrentProfileList().names, (std::vector<std::string>{"laptop", "Bench"})) << "the file written";
  // Fails only if a lowercase bench.pxe exists while Bench.pxe does not, that is, if the save
  // wrote under the typed spelling.
  EXPECT_FALSE(fs::Exists(folder_ + "/MERVO_override/PXE/bench.pxe") &&
               !fs::Exists(folder_ + "/MERVO_override/PXE/Bench.pxe"));
  // Only a trailing ".pxe" counts as the extension, so "x.pxe.old" keeps its whole name and gets
  // ".pxe" appended. No answer is queued because the file is new.
  ASSERT_TRUE(panel.Run("save_as", "x.pxe.old"));
  EXPECT_EQ(CurrentProfileList().names.back(), "x.pxe.old");
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/x.pxe.old.pxe"));

  UseProfile("Laptop.pxe");
  console.Answer(Answer::kYes);
  // Deleting the active Laptop.pxe removes the listed "laptop" by case-insensitive match.
  ASSERT_TRUE(panel.Run("delete"));
  EXPECT_EQ(ParseProfileList(ReadFile("MERVO_override/PXE/profiles.ini")).names,
            (std::vector<std::string>{"Bench", "x.pxe.old"}));
}

// Worked: in mode 1 the choices are WIM, ZPXIF, Desktop, Laptop and, at index 4, Say "hi".
// Choosing it is refused with a box naming the fault, while index 3 alone is accepted. A save-as
// name holding PROFILE_NAME_0 writes its file but leaves profiles.ini as it was, and says so in a
// box.
TEST_F(ProfileChoiceTest, NamesTheClientsWouldMisreadAreNotOffered) {
  WriteFile("MERVO_override/PXE/Say \"hi\".pxe", "[COMMENT]\r\n");
  Open();
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "1"));
  PanelField list = Field(kProfileListKey);
  ASSERT_EQ(list.choices.at(4), "Say \"hi\"");
  EXPECT_FALSE(panel.SetField(kProfileListKey, "3,4"));
  EXPECT_TRUE(panel.SetField(kProfileListKey, "3"));
  std::string before = ReadFile("MERVO_override/PXE/profiles.ini");
  ASSERT_TRUE(panel.Run("save_as", "Copy PROFILE_NAME_0"));
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Copy PROFILE_NAME_0.pxe"));
  EXPECT_EQ(ReadFile("MERVO_override/PXE/profiles.ini"), before);
  std::vector<std::string> boxes = Questions();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].find("Invalid Value: Say \"hi\": "), 0u);
  EXPECT_EQ(boxes[1].find("Profile Not Offered: Copy PROFILE_NAME_0 is saved but not offered"), 0u);
}

// Each window command gets a stub opener that records its command. The panel gives each command a
// page whose model name has its blanks percent-encoded as %20. Running a command calls only its
// own opener, in run order.
TEST_F(ProfileChoiceTest, WindowButtonsOpenTheirWindowsWithTheirPages) {
  std::vector<std::string> opened;
  for (const char* command : {kSecureFilterCommand, kGradingCommand, kConditionCommand, kUserFieldsCommand}) {
    SetPxeWindowOpener(command, [&opened, command] { opened.push_back(command); });
  }
  Open();
  std::vector<std::string> pages;
  for (const PanelCommand& c : panel.Commands()) {
    if (!c.page.empty()) pages.push_back(c.page);
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"/static/window.html?model=Secure%20Filter",
                                             "/static/window.html?model=Drive%20Grading%20Configuration",
                                             "/static/window.html?model=System%20Condition%20File",
                                             "/static/window.html?model=User%20Field%20Templates"}));
  EXPECT_TRUE(panel.Run(kGradingCommand));
  EXPECT_TRUE(panel.Run(kSecureFilterCommand));
  EXPECT_EQ(opened, (std::vector<std::string>{kGradingCommand, kSecureFilterCommand}));
}

// Clearing the override folder after an edit disables commit and save-as, and a forced commit
// returns false.
TEST_F(ProfileChoiceTest, WithoutAnOverrideFolderNothingCanBeCommitted) {
  Open();
  ASSERT_TRUE(panel.SetField(kProfileSelectionKey, "1"));
  State().override_folder.clear();
  EXPECT_FALSE(Enabled(kCommitCommand));
  EXPECT_FALSE(Enabled("save_as"));
  EXPECT_FALSE(panel.Run(kCommitCommand));
}

}  // namespace
