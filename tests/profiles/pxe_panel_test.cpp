// The PXE Configuration panel's model, driven as a console would: profile choice, options
// with their coupled values and boxes, and the buttons.
#include <gtest/gtest.h>

#include <set>

#include "foundation/ini.h"
#include "platform/fs.h"
#include "profiles/profile_hooks.h"
#include "profiles/pxe_panel.h"
#include "profile_fixture.h"
#include "support/scripted_console.h"

namespace {

// Two profiles are written, one with an upper-case extension, so the panel has a list to choose
// from. Laptop.pxe is made active before every test, so Open loads it. The empty file under config
// makes that folder exist for the copy that set_default writes.
class PxePanelTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    WriteFile("MERVO_override/PXE/Laptop.pxe", "[COMMENT]\r\nCOMMENT1 = \"laptops\"\r\n");
    // Only Desktop carries MFG = 1 under DEVICE_LIST, which lets the profile-switch test tell the
    // two loads apart.
    WriteFile("MERVO_override/PXE/Desktop.PXE", "[COMMENT]\r\nCOMMENT1 = \"desktops\"\r\n\r\n[DEVICE_LIST]\r\nMFG = 1\r\n");
    WriteFile("MERVO_override/config/.keep", "");
    UseProfile("Laptop.pxe");
  }

  // The hooks are reached through GetProfileHooks rather than the fixture, so they outlive each
  // test. One test replaces profile_chosen with a lambda that captures a local by reference.
  // Putting plain lambdas back here keeps a replaced hook from acting in later tests.
  void TearDown() override {
    GetProfileHooks().is_secure_method = [](const std::string&) { return false; };
    GetProfileHooks().profile_chosen = [] {};
    ProfileTest::TearDown();
  }

  // Returns a copy of the first field with this key. If no field matches, it records a non-fatal
  // failure and returns a default field, so the test goes on and its later checks fail against
  // empty values.
  PanelField Field(const std::string& key) {
    for (const PanelField& f : panel.Fields()) {
      if (f.key == key) return f;
    }
    ADD_FAILURE() << "no field " << key;
    return {};
  }

  // Reads a profile as raw bytes, so saved lines can be checked with their padding and CRLF
  // endings.
  std::string Profile(const std::string& name) { return ReadFile("MERVO_override/PXE/" + name); }

  // Each message box the panel raises is kept in console.Boxes(), and console.Answer queues the
  // reply to the next question. In these tests a question with no queued answer ends as No.
  ScriptedConsole console;
  PxePanel panel;
};

TEST_F(PxePanelTest, OpeningWritesTheStubsAndLoadsTheStoredProfile) {
  // Open writes both image stubs before it lists the profiles.
  panel.Open();
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Create New WIM Image.pxe"),
            "This is a stub .pxe file so that the client knows to execute image-ripping functionality.\r\n");
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Create New ZPXIF Image.pxe"));
  PanelField choice = Field(kProfileChoiceKey);
  EXPECT_EQ(choice.choices, (std::vector<std::string>{"Desktop", "Laptop"}));
  // The choice value is an index into the sorted list shown above: Laptop is entry 1. The
  // extension is dropped from both names, whatever its case.
  EXPECT_EQ(choice.value, "1");
  // The quotes around the value in the file are not part of the field's value.
  EXPECT_EQ(Field("COMMENT1").value, "laptops");
}

// stored is the path made active before Open. loaded says whether a save can take place after
// Open, and so whether the expected file then exists.
struct OpenCase {
  std::string name;
  std::string stored;
  std::string active;  // "" : the override folder's published default
  bool loaded;
};

// gtest finds this overload by argument lookup and prints only the case name in failure messages.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class PxePanelOpen : public PxePanelTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PxePanelOpen, ChoosesTheActiveProfile) {
  const OpenCase& c = GetParam();
  SetActiveProfilePath(c.stored);
  panel.Open();
  // An empty active stands for the full path of mervox.ini under the override config folder.
  std::string expected = c.active.empty() ? State().override_folder + "config\\mervox.ini" : c.active;
  EXPECT_EQ(ActiveProfilePath(), expected);
  // COMMENT2 is accepted only when a profile was loaded, and accepting it saves at once, which is
  // what creates the file checked next.
  EXPECT_EQ(panel.SetField("COMMENT2", "saved"), c.loaded);
  EXPECT_EQ(fs::Exists(expected), c.loaded);
}

// A stored path outside any PXE folder, and an empty one, both become the relative config path. A
// path in a PXE folder that does not end in .pxe falls back to the override default. A .pxe path
// that does not exist stays active, but nothing loads, so the save is refused and no file appears.
// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, PxePanelOpen,
                         ::testing::Values(OpenCase{"NoPxeInPath", "C:\\profiles\\x.ini", "config\\mervox.ini", true},
                                           OpenCase{"Empty", "", "config\\mervox.ini", true},
                                           OpenCase{"PxeFolderButNoPxeFile", "C:\\PXE\\x.ini", "", true},
                                           OpenCase{"UnknownProfile", "C:\\PXE\\Gone.pxe", "C:\\PXE\\Gone.pxe", false}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(PxePanelTest, EveryWrittenOptionIsAField) {
  panel.Open();
  std::set<std::string> keys;
  for (const PanelField& f : panel.Fields()) {
    // set::insert reports false in second for a key already present, so a duplicate field fails
    // here.
    EXPECT_TRUE(keys.insert(f.key).second) << f.key;
    EXPECT_FALSE(f.label.empty()) << f.key;
    if (f.kind == FieldKind::kChoice) {
      EXPECT_FALSE(f.choices.empty()) << f.key;
    }
  }
  // The field list must cover the key table: each key that is written and has a field kind must
  // appear as a field.
  for (const ProfileKey& row : ProfileKeys()) {
    if (row.Written() && row.kind != FieldKind::kNone) {
      EXPECT_TRUE(keys.count(row.key)) << row.key;
    }
  }
  // This lower bound fails if much of the field list goes missing.
  EXPECT_GT(keys.size(), 220u);
}

// written may hold several lines joined by CRLF. Its spacing before "=" is matched exactly.
struct StoreCase {
  std::string name;
  std::string key;
  std::string value;
  std::string written;  // a line of the saved profile
  std::string shown;    // the field's value afterwards
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class PxePanelStore : public PxePanelTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(PxePanelStore, StoresTheCodeAndSavesAtOnce) {
  const StoreCase& c = GetParam();
  panel.Open();
  ASSERT_TRUE(panel.SetField(c.key, c.value));
  // Appending CRLF pins the end of the line, so an expected "= 4" cannot match "= 40". No separate
  // save is run: SetField has already written the file.
  EXPECT_NE(Profile("Laptop.pxe").find(c.written + "\r\n"), std::string::npos) << Profile("Laptop.pxe");
  EXPECT_EQ(Field(c.key).value, c.shown);
}

// The value given is what the panel shows, and the line written is a code. Examples: interface
// choice 1 writes 4, and probe choice 4 writes -2. SYSID_TYPE 0 is stored as 1, and the field then
// shows 1. 250 MB is written as 250000000 bytes, and 5 percent as 0.050000. One flush choice
// writes two keys. A 40-character SSID is cut to 31. Report formats "5,0" write a count of 2 with
// one name each, and are shown back sorted as "0,5".
INSTANTIATE_TEST_SUITE_P(
    Cases, PxePanelStore,
    ::testing::Values(
        StoreCase{"Check", "MFG", "1", "MFG                     = 1", "1"},
        StoreCase{"InterfaceTimesFour", "PHYSICAL_INTERFACE_ACTIVE", "1", "PHYSICAL_INTERFACE_ACTIVE   = 4", "1"},
        StoreCase{"SysIdOffStoresSerial", "SYSID_TYPE", "0", "SYSID_TYPE                  = 1", "1"},
        StoreCase{"OpcodeProbeNegative", "OPCODE_PROBE", "4", "OPCODE_PROBE                = -2", "4"},
        StoreCase{"MegaRaidJbod", "SUPPORT_MEGA_RAID", "1", "SUPPORT_MEGA_RAID           = 4", "1"},
        StoreCase{"UploadEveryNinety", "SYSTEM_DATA_UPLOAD", "3", "SYSTEM_DATA_UPLOAD         = 90 ", "3"},
        StoreCase{"SeedForAll", "SEED_AND_VERIFY", "2", "SEED_AND_VERIFY             = 1", "2"},
        StoreCase{"TargetRate", "3RD_PARTY_TARGET_RATE", "2", "3RD_PARTY_TARGET_RATE       = 20", "2"},
        StoreCase{"Megabytes", "DETECT_USABLE_SIZE", "250", "DETECT_USABLE_SIZE          = 250000000", "250"},
        StoreCase{"Percent", "DETECT_USABLE_SIZE_PERCENT", "5", "DETECT_USABLE_SIZE_PERCENT  = 0.050000", "5"},
        StoreCase{"FailBelowTwo", "MIN_SPEED_ACTION", "11", "MIN_SPEED_ACTION            = \"Fail < 2.000000\"", "11"},
        StoreCase{"AbortBelowEighty", "MIN_SPEED_ACTION", "9", "MIN_SPEED_ACTION            = \"Abort < 80.000000\"",
                  "9"},
        StoreCase{"FlushOnly", "DRIVE_FLUSH_CACHE", "2", "DRIVE_FLUSH_CACHE          = 1\r\nDRIVE_TRIM                 = 0",
                  "2"},
        StoreCase{"TrimOnly", "DRIVE_FLUSH_CACHE", "3", "DRIVE_FLUSH_CACHE          = 0\r\nDRIVE_TRIM                 = 1",
                  "3"},
        StoreCase{"Number", "RECYCLER_POH", "-5", "RECYCLER_POH                = -5", "-5"},
        StoreCase{"TextIsCut", "WIFI_SSID", std::string(40, 'w'), "WIFI_SSID                   = \"" + std::string(31, 'w') + "\"",
                  std::string(31, 'w')},
        StoreCase{"Formats", "AUTOGENERATE_REPORT_TYPES", "5,0",
                  "AUTOGENERATE_REPORT_TYPES   = 2\r\nAUTOGENERATE_REPORT_0        = \"PDF (Secure)\"\r\n"
                  "AUTOGENERATE_REPORT_1        = \"CSV File\"",
                  "0,5"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

TEST_F(PxePanelTest, BadValuesAreRefusedAndChangeNothing) {
  panel.Open();
  // The file's bytes are compared at the end, which proves that no refused value was written.
  std::string before = Profile("Laptop.pxe");
  // MFG is a box that takes only 0 or 1.
  EXPECT_FALSE(panel.SetField("MFG", "2"));
  EXPECT_FALSE(panel.SetField("TIME", "3"));
  EXPECT_FALSE(panel.SetField("TIME", "-1"));
  // A number with trailing letters is refused as a whole rather than read up to the letters.
  EXPECT_FALSE(panel.SetField("RECYCLER_POH", "12x"));
  EXPECT_FALSE(panel.SetField("DETECT_USABLE_SIZE", "-1"));
  EXPECT_FALSE(panel.SetField("AUTOGENERATE_REPORT_TYPES", "1,9"));
  EXPECT_FALSE(panel.SetField("NO_SUCH_KEY", "1"));
  EXPECT_FALSE(panel.SetField("ERASURE_VERIFY_MODE", "1"));
  // Only two profiles exist, so choice 7 is out of range.
  EXPECT_FALSE(panel.SetField(kProfileChoiceKey, "7"));
  EXPECT_EQ(Profile("Laptop.pxe"), before);
}

// Keys are found by their first occurrence, so a text that holds a later key's name (or a
// section header) would take that key's place when the profile is read back.
TEST_F(PxePanelTest, ATextThatWouldHideALaterKeyIsRefused) {
  panel.Open();
  EXPECT_FALSE(panel.SetField("COMMENT1", "see the PROFILE notes"));
  EXPECT_FALSE(panel.SetField("COMMENT2", "copied from [LOG] of another file"));
  EXPECT_FALSE(panel.SetField("BACKUP_LOG_FOLDER", "ARCHIVE_NAME"));
  // Each of the three refusals raises its own box, and the text names the word that would take a
  // key's place.
  ASSERT_EQ(console.Boxes().size(), 3u);
  EXPECT_EQ(console.Boxes()[0].title, "Invalid Value");
  EXPECT_NE(console.Boxes()[0].text.find("PROFILE"), std::string::npos);

  // For the key right after LABEL, its name followed by an assignment is refused, while the same
  // name inside a longer word is accepted.
  EXPECT_FALSE(panel.SetField("LABEL", "PAGE = 2"));

  // The name of a key written before it is harmless, and so is the next key's name alone.
  ASSERT_TRUE(panel.SetField("COMMENT2", "COMMENT1 = old text"));
  ASSERT_TRUE(panel.SetField("LABEL", "HP PAGEWIDE"));
  ASSERT_TRUE(panel.SetField("PAGE", "Laser"));
  // Reading the file back shows that none of the accepted texts shadowed a key: each field keeps
  // its own value.
  ReloadChosenProfile();
  EXPECT_EQ(Field("COMMENT2").value, "COMMENT1 = old text");
  EXPECT_EQ(Field("COMMENT1").value, "laptops");
  EXPECT_EQ(Field("LABEL").value, "HP PAGEWIDE");
  EXPECT_EQ(Field("PAGE").value, "Laser");
}

TEST_F(PxePanelTest, OptionsCarryTheirCoupledValues) {
  panel.Open();
  // Choosing 2 here also sets select_on_startup to 1 in the product settings that
  // GetProductSettings reads.
  ASSERT_TRUE(panel.SetField("ERASE_ON_STARTUP", "2"));
  EXPECT_EQ(GetProductSettings()->select_on_startup, 1);
  // Device mode 1 sets the verify mode to 1, and mode 2 clears it to 0.
  ASSERT_TRUE(panel.SetField("MERVOX_DEVICE_MODE", "1"));
  EXPECT_EQ(GetProductSettings()->erasure_verify_mode, 1);
  ASSERT_TRUE(panel.SetField("MERVOX_DEVICE_MODE", "2"));
  EXPECT_EQ(GetProductSettings()->erasure_verify_mode, 0);
}

TEST_F(PxePanelTest, WarningsDecideRiskyChoices) {
  panel.Open();
  // Pre-seeding off: No keeps pre-seeding for self-erasing drives.
  EXPECT_TRUE(panel.SetField("SEED_AND_VERIFY", "0"));
  EXPECT_EQ(GetProductSettings()->seed_and_verify, 0);
  console.Answer(Answer::kYes);
  EXPECT_TRUE(panel.SetField("SEED_AND_VERIFY", "0"));
  EXPECT_EQ(GetProductSettings()->seed_and_verify, -1);

  // HPA/DCO removal: No keeps the old value.
  EXPECT_FALSE(panel.SetField("ATA_HPA_DCO_RESIZING", "1"));
  EXPECT_EQ(GetProductSettings()->ata_hpa_dco_resizing, 0);
  console.Answer(Answer::kYes);
  EXPECT_TRUE(panel.SetField("ATA_HPA_DCO_RESIZING", "1"));
  EXPECT_EQ(GetProductSettings()->ata_hpa_dco_resizing, 1);

  // Battery drain during the CPU test needs the CPU test.
  EXPECT_FALSE(panel.SetField("RUN_BATTERYDRAIN_TEST", "3"));
  ASSERT_TRUE(panel.SetField("RUN_CPU_TEST", "1"));
  EXPECT_TRUE(panel.SetField("RUN_BATTERYDRAIN_TEST", "3"));

  std::vector<std::string> titles;
  for (const auto& box : console.Boxes()) titles.push_back(box.title);
  // Each question raises one box, so two seed warnings, two HPA/DCO warnings and one refusal make
  // five.
  EXPECT_EQ(titles, (std::vector<std::string>{"WARNING!", "WARNING!", "HPA/DCO removal WARNING",
                                              "HPA/DCO removal WARNING", "Invalid Option"}));
}

TEST_F(PxePanelTest, ARefusedMethodPairIsNeverSaved) {
  // Names containing Purge, and exactly "Crypto Only", count as secure. The primary loaded from
  // the profile is already such a name.
  GetProfileHooks().is_secure_method = [](const std::string& name) {
    return name.find("Purge") != std::string::npos || name == "Crypto Only";
  };
  panel.Open();
  // A secure fallback under a secure primary is refused, and the stored fallback keeps its loaded
  // value.
  ASSERT_TRUE(panel.SetField("FALLBACK_ERASURE_METHOD", "Crypto Only") == false);
  EXPECT_EQ(GetProductSettings()->fallback_erasure_method, "NIST 800-88 rev1 Clear");
  EXPECT_FALSE(panel.SetField("FALLBACK_ERASURE_METHOD", "NIST 800-88 rev1 Purge"));
  EXPECT_TRUE(panel.SetField("FALLBACK_ERASURE_METHOD", "IEEE P2883-2022 Clear"));
  // An unrelated save afterwards writes only accepted names.
  ASSERT_TRUE(panel.SetField("MFG", "1"));
  // The MFG save writes the whole profile, and the file holds the last accepted fallback, so a
  // refused name never reached the stored record.
  EXPECT_NE(Profile("Laptop.pxe").find("FALLBACK_ERASURE_METHOD     = \"IEEE P2883-2022 Clear\""), std::string::npos);
  // A primary that is not secure accepts any fallback.
  EXPECT_TRUE(panel.SetField("PRIMARY_ERASURE_METHOD", "Zero Fill"));
  EXPECT_TRUE(panel.SetField("FALLBACK_ERASURE_METHOD", "Zero Fill"));
  // The marks are those of the names as they are now, not as they were at the load.
  EXPECT_TRUE(panel.SetField("PRIMARY_ERASURE_METHOD", "NIST 800-88 rev1 Purge"));
  EXPECT_FALSE(panel.SetField("FALLBACK_ERASURE_METHOD", "NIST 800-88 rev1 Purge"));
  EXPECT_EQ(GetProductSettings()->fallback_erasure_method, "Zero Fill");

  std::vector<std::string> texts;
  for (const auto& box : console.Boxes()) texts.push_back(box.title + ": " + box.text.substr(0, 30));
  // Only the first 30 characters of each text are compared. The first box is for two different
  // secure methods, and the next two are for the same secure method.
  EXPECT_EQ(texts, (std::vector<std::string>{"Bad Fallback Configuration: Using Secure methods for both ",
                                             "Bad Fallback Configuration: Using the same Secure method f",
                                             "Bad Fallback Configuration: Using the same Secure method f"}));
}

TEST_F(PxePanelTest, ChoosingAProfileLoadsItAndRemembersTheChoice) {
  int chosen = 0;
  // The hook counts how many times a profile choice completes.
  GetProfileHooks().profile_chosen = [&] { ++chosen; };
  panel.Open();
  // TID is set to 0 so that the value it shows after the switch proves a reset ran before the
  // load.
  ASSERT_TRUE(panel.SetField("TID", "0"));
  ASSERT_TRUE(panel.SetField(kProfileChoiceKey, "0"));
  // Choice 0 is Desktop, the first entry of the sorted list.
  EXPECT_EQ(Field(kProfileChoiceKey).value, "0");
  EXPECT_EQ(Field("COMMENT1").value, "desktops");
  // This 1 comes from Desktop's DEVICE_LIST section, which the load has read.
  EXPECT_EQ(Field("MFG").value, "1");
  EXPECT_EQ(Field("TID").value, "1");  // the reset before the load
  EXPECT_EQ(chosen, 1);
  std::optional<std::string> server = LoadSettingsText("config/HBServer.ini");
  ASSERT_TRUE(server.has_value());
  std::string stored;
  // The choice is remembered in HBServer.ini as a full path with backslashes, keeping the file's
  // upper-case extension.
  GetIniValue(*server, "[PXE_CONFIG]", "DEFAULT", stored);
  EXPECT_EQ(stored, State().override_folder + "PXE\\Desktop.PXE");
}

TEST_F(PxePanelTest, SaveAsMakesANewActiveProfile) {
  panel.Open();
  ASSERT_TRUE(panel.SetField("MFG", "1"));
  // ".pxe" is appended to the name given, and the new file becomes the active profile.
  ASSERT_TRUE(panel.Run("save_as", "Server"));
  EXPECT_EQ(ActiveProfilePath(), State().override_folder + "PXE\\Server.pxe");
  EXPECT_NE(Profile("Server.pxe").find("MFG                     = 1\r\n"), std::string::npos);
  EXPECT_EQ(panel.ActiveProfileName(), "Server");

  // A name cannot leave the profile folder.
  ASSERT_TRUE(panel.Run("save_as", "../../evil"));
  EXPECT_FALSE(fs::Exists("evil.pxe"));
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/.._.._evil.pxe"));

  // Replacing an existing profile is asked first; the safe answer keeps it.
  std::string laptop = Profile("Laptop.pxe");
  // A name already ending in .pxe is not given the extension again, so it hits the existing
  // Laptop.pxe. The question is answered No, so Run fails and the file's bytes are unchanged.
  EXPECT_FALSE(panel.Run("save_as", "Laptop.pxe"));
  EXPECT_EQ(Profile("Laptop.pxe"), laptop);
}

TEST_F(PxePanelTest, SetAsDefaultPublishesTheActiveFileByteForByte) {
  panel.Open();
  ASSERT_TRUE(panel.SetField("MFG", "1"));
  ASSERT_TRUE(panel.Run("set_default"));
  // The default is a straight copy of the active file, compared byte for byte after the MFG save.
  EXPECT_EQ(ReadFile("MERVO_override/config/mervox.ini"), Profile("Laptop.pxe"));

  UseProfile("Missing.pxe");
  // A missing active file makes the copy fail. The box reports the error number the copy returned.
  EXPECT_FALSE(panel.Run("set_default"));
  ASSERT_FALSE(console.Boxes().empty());
  EXPECT_EQ(console.Boxes().back().title, "Cannot Save PXE Configuration File as Default");
  EXPECT_EQ(console.Boxes().back().text, "CopyFile Error:  2");
}

TEST_F(PxePanelTest, WithoutAnOverrideFolderTheButtonsRefuse) {
  State().override_folder.clear();
  panel.Open();
  // The profile choice is the first field, and with no override folder it has no entries.
  EXPECT_TRUE(panel.Fields().front().choices.empty());
  EXPECT_FALSE(panel.Run("set_default"));
  EXPECT_FALSE(panel.Run("save_as", "x"));
  // Each refused button raises one box, titled as checked for the first.
  ASSERT_EQ(console.Boxes().size(), 2u);
  EXPECT_EQ(console.Boxes()[0].title, "Cannot Save PXE Configuration File");
}

TEST_F(PxePanelTest, DeleteAsksAndThenLoadsTheFirstProfile) {
  panel.Open();
  // No answer is queued, so the question ends as No and the file stays.
  EXPECT_FALSE(panel.Run("delete"));
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Laptop.pxe"));
  console.Answer(Answer::kYes);
  EXPECT_TRUE(panel.Run("delete"));
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/Laptop.pxe"));
  // After the delete, the first remaining profile in sorted order is loaded and shown.
  EXPECT_EQ(panel.ActiveProfileName(), "Desktop");
  EXPECT_EQ(Field("COMMENT1").value, "desktops");
}

}  // namespace
