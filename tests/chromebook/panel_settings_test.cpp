// The panel's settings: the controls, the derived keys, the percent ranges, and the readers of
// the profile's condition file and user-field template.
#include "chromebook/chromebook_config.h"
#include "panel_fixture.h"
#include "profiles/condition_file.h"
#include "profiles/user_field_template.h"

namespace {

using SettingsStoreTest = PanelTest;

TEST_F(SettingsStoreTest, KeyboardTestAloneDerivesTheManualAndDiagnosticKeys) {
  // CPU and battery start at 1 to show the store clears tests not chosen, while user_field_values
  // must survive.
  UpdateServerSettings([](ServerSettings& s) {
    s.chromebook.test_cpu = 1;
    s.chromebook.test_battery = 1;
    s.chromebook.user_field_values = {"JOB-1"};
  });
  ChromebookControls& controls = GetChromebookControls();
  controls.Reset();
  // Set answers empty when a value is taken. These two values leave every automated test at 0 and,
  // among the manual tests, only "Keyboard Test" on.
  ASSERT_EQ(controls.Set("AUTOMATED_TESTS", "-1"), "");
  ASSERT_EQ(controls.Set("MANUAL_TESTS", "0"), "");
  // Store(false) writes the settings and HBServer.ini; afterwards Changed reports false.
  controls.Store(false);

  const ChromebookSettings cb = GetServerSettings().chromebook;
  EXPECT_EQ(cb.test_keyboard, 1);
  EXPECT_EQ(cb.test_component, 1);
  EXPECT_EQ(cb.diagnostics, 1);
  // Each entry holds a pointer to an int member of ChromebookSettings, so the loop checks every
  // listed test without naming them.
  for (const ChromebookTestEntry& e : AutomatedTestEntries()) EXPECT_EQ(cb.*e.field, 0) << e.label;
  for (const ChromebookTestEntry& e : ManualTestEntries()) EXPECT_EQ(cb.*e.field, e.label == std::string("Keyboard Test")) << e.label;
  // The values the edit window keeps survive the store.
  EXPECT_EQ(cb.user_field_values, std::vector<std::string>{"JOB-1"});
  const std::string ini = ReadFile("config/HBServer.ini");
  // Ini lines are padded to a fixed column, so the searched text includes the spaces.
  EXPECT_NE(ini.find("TEST_KEYBOARD          = 1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("TEST_COMPONENT         = 1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("DIAGNOSTICS            = 1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("TEST_CPU               = 0"), std::string::npos) << ini;
  EXPECT_FALSE(controls.Changed());
}

// DeriveChromebookKeys recomputes both keys from the test flags and ignores their earlier values.
// Nothing chosen clears both, and memory alone sets only diagnostics.
TEST_F(SettingsStoreTest, NothingChosenClearsBothDerivedKeys) {
  ChromebookSettings cb;
  cb.test_component = 1;
  cb.diagnostics = 1;
  DeriveChromebookKeys(cb);
  EXPECT_EQ(cb.test_component, 0);
  EXPECT_EQ(cb.diagnostics, 0);
  cb.test_memory = 1;
  DeriveChromebookKeys(cb);
  EXPECT_EQ(cb.test_component, 0);
  EXPECT_EQ(cb.diagnostics, 1);
}

// MEMORY_PCNT takes 1 to 100, BATTERY_PCNT 0 to 100, and four-digit fields 9999 but not 10000;
// non-digits and empty text are refused. UPDATE_CHROMEOS accepts 2 but not 3, and AUTOSTART
// accepts 1 but not 2.
TEST_F(SettingsStoreTest, NumberFieldsTakeFourDigitsAndThePercentsTheirRanges) {
  struct Case {
    const char* key;
    const char* value;
    bool taken;
  } cases[] = {
      {"MEMORY_PCNT", "100", true},  {"MEMORY_PCNT", "1", true},     {"MEMORY_PCNT", "0", false},
      {"MEMORY_PCNT", "101", false}, {"MEMORY_PCNT", "9999", false}, {"BATTERY_PCNT", "0", true},
      {"BATTERY_PCNT", "100", true}, {"BATTERY_PCNT", "101", false}, {"BATTERY_TIME", "9999", true},
      {"BATTERY_TIME", "10000", false}, {"CPU_TEST_TIME", "6x", false}, {"CPU_TEST_TIME", "", false},
      {"UPDATE_CHROMEOS", "2", true}, {"UPDATE_CHROMEOS", "3", false}, {"AUTOSTART", "1", true},
      {"AUTOSTART", "2", false},
  };
  ChromebookControls& controls = GetChromebookControls();
  for (const Case& c : cases) {
    // Resetting before each case keeps one case's value from leaking into the next.
    controls.Reset();
    EXPECT_EQ(controls.Set(c.key, c.value).empty(), c.taken) << c.key << " = " << c.value;
  }
  controls.Reset();
  EXPECT_EQ(controls.Set("MEMORY_PCNT", "0"), "Memtest (%) takes a value from 1 to 100.");
}

// Values read from the file are clamped rather than refused: memory 9999 becomes 100 and 0 becomes
// 1, while battery 500 becomes 100 and -3 becomes 0.
TEST_F(SettingsStoreTest, PercentsReadFromTheFileAreClamped) {
  struct Case {
    const char* text;
    int memory, battery;
  } cases[] = {
      {"[CHROMEBOOK]\nMEMORY_PCNT = 9999\nBATTERY_PCNT = 500\n", 100, 100},
      {"[CHROMEBOOK]\nMEMORY_PCNT = 0\nBATTERY_PCNT = -3\n", 1, 0},
      {"[CHROMEBOOK]\nMEMORY_PCNT = 55\nBATTERY_PCNT = 7\n", 55, 7},
  };
  for (const Case& c : cases) {
    ServerSettings st;
    std::string text = c.text;
    ParseServerSettings(&text, nullptr, st);
    EXPECT_EQ(st.chromebook.memory_pcnt, c.memory) << c.text;
    EXPECT_EQ(st.chromebook.battery_pcnt, c.battery) << c.text;
  }
}

TEST(ConditionFile, CategoriesBeyondTwentyFourAreCutWithTheLogLine) {
  std::string text = "[GENERAL]\nCATAGORIES   =  30\n";
  for (int n = 0; n < 30; ++n) {
    // MULTISEL alternates with odd n set to 1, and the second choice's grade is n % 10, so
    // category 11 is multi-select with "Bad 11" graded 1.
    text += FormatText("\n\n[CATAGORY_%d] \nNAME      = \"Cat %d\" \nMULTISEL  = %d \nCHOICES   = 2 \n", n, n, n % 2);
    text += FormatText("CHOICE0    = \"Good %d\" \nGRADE0     = 0 \nCHOICE1    = \"Bad %d\" \nGRADE1     = %d \n", n, n, n % 10);
  }
  std::string log;
  std::vector<SystemConditionCategory> categories = ParseSystemConditionFile(text, log);
  ASSERT_EQ(categories.size(), 24u);
  EXPECT_EQ(log, "System Condition categories exceeds maximum of 24.  Truncating.\n");
  EXPECT_EQ(categories[11].name, "Cat 11");
  EXPECT_TRUE(categories[11].multiple);
  EXPECT_EQ(categories[11].choices[1].text, "Bad 11");
  EXPECT_EQ(categories[11].choices[1].grade, 1);
  // Section names for categories 10 and 11 also begin "CATAGORY_1", so this checks category 1
  // keeps its own choices.
  EXPECT_EQ(categories[1].choices[1].text, "Bad 1");  // not category 10 or 11's
}

TEST(ConditionFile, WithoutGradeNamesTheTenDefaultsStand) {
  // With no grade names, the ten defaults run from "C9" first to "C0" last; the edit window maps
  // grade 4 to "C5" through this list.
  std::vector<std::string> names = SysCnd("no-such-folder/");
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], "C9");
  EXPECT_EQ(names[9], "C0");
  // GRADE_COUNT with GRADE_n entries replaces the defaults with the listed names, in order.
  EXPECT_EQ(ParseConditionGradeNames("[SysCnd]\nGRADE_COUNT = 2\nGRADE_0 = \"A\"\nGRADE_1 = \"B\"\n"),
            (std::vector<std::string>{"A", "B"}));
}

TEST(UserFieldTemplate, DisplayNamesAndTheTwelveFieldLimit) {
  // The prompt tag is stripped, a file path reduces to its base name without extension, and plain
  // names are cut to 23 characters.
  EXPECT_EQ(UserFieldDisplayName("<PROMPT2:Job Number>"), "Job Number");
  EXPECT_EQ(UserFieldDisplayName("<FILE:C:\\lists\\po.txt>"), "po");
  EXPECT_EQ(UserFieldDisplayName("A name longer than twenty-three"), "A name longer than twen");
  // The number comes from the prompt tag and is 0 for a plain name.
  EXPECT_EQ(UserFieldPromptNumber("<PROMPT12:X>"), 12);
  EXPECT_EQ(UserFieldPromptNumber("Customer"), 0);
  std::string text = "[REPORT_TEMPLATE]\n  USER_FIELDS                 = 15\n";
  for (int i = 0; i < 15; ++i) {
    // Fifteen fields, all of value type 1 except field 3 with 33; only the first twelve are kept.
    text += FormatText("  USER_FIELD_NAME_%02d          = \"F%d\"\n  USER_FIELD_VALUE_TYPE_%02d  = %d\n"
                       "  USER_FIELD_VALUE_%02d         = \"v%d\"\n", i, i, i, i == 3 ? 33 : 1, i, i);
  }
  std::string log;
  std::vector<UserFieldRecord> fields = ParseUserFieldTemplate(text, log);
  ASSERT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields[3].value_type, 33);                          // system bit kept
  EXPECT_EQ(fields[4].value_type, 1 | kUserFieldDevice);        // device bit added
  EXPECT_EQ(fields[11].name, "F11");
}

TEST_F(SettingsStoreTest, ProfileValuesComeWithTheirConditionFileAndTemplate) {
  WriteFile("MERVO_override/SystemCondition/Grading.scnd",
            "[GENERAL]\nCATAGORIES   =  1\n\n\n[CATAGORY_0] \nNAME      = \"Lid\" \nMULTISEL  = 0 \nCHOICES   = 1 \n"
            "CHOICE0    = \"Clean\" \nGRADE0     = 0 \n");
  WriteFile("MERVO_override/UserFieldTemplates/Site.usr",
            "[REPORT_TEMPLATE]\n  USER_FIELDS                 = 1\n  USER_FIELD_NAME_00          = \"<PROMPT1:Job>\"\n");
  UseProfile("SYSTEM_CONDITION_FILE = \"Grading\"\nUSER_FIELDS_TEMPLATE = \"Site\"\nSYSTEM_LABEL_TEMPLATE = \"Sys.lbl\"\n");
  // Loading the profile also reads the condition file and the user-field template it names; the
  // label template name is kept as written.
  const ChromebookProfile p = CurrentRunContext().profile;
  EXPECT_EQ(p.default_log_folder, "logs");
  EXPECT_EQ(p.system_label_template, "Sys.lbl");
  ASSERT_EQ(p.condition_categories.size(), 1u);
  EXPECT_EQ(p.condition_categories[0].choices[0].text, "Clean");
  ASSERT_EQ(p.user_fields.size(), 1u);
  EXPECT_EQ(p.user_fields[0].display_name, "Job");
  EXPECT_TRUE(CosmeticGradingAvailable(p));
  EXPECT_TRUE(UserFieldsAvailable(p));
  // The only PXE file in the override folder gives the one profile name, without its extension.
  EXPECT_EQ(ChromebookProfileNames("MERVO_override/"), std::vector<std::string>{"Chromebooks"});
}

}  // namespace
