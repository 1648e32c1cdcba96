// Condition files on the override share: the written bytes, a round trip of every field, and
// loading whatever a client may have left there without rewriting it.
#include <gtest/gtest.h>

#include "foundation/log.h"
#include "platform/fs.h"
#include "profile_fixture.h"
#include "profiles/condition_file.h"

namespace {

// Path joins the override folder, SystemCondition and the name with backslashes, the form the save
// call takes here.
class ConditionFileTest : public ProfileTest {
 protected:
  std::string Path(const std::string& name) { return State().override_folder + "SystemCondition\\" + name; }
};

// These are the categories the golden condition.scnd holds, as the first test proves byte for
// byte.
std::vector<SystemConditionCategory> GoldenCategories() {
  return {{"Screen", true, {{"No marks", 0}, {"Cracked glass", 9}}}, {"Keyboard", false, {}}};
}

TEST_F(ConditionFileTest, WritesTheGoldenLayoutWithCrLfAndReadsItBack) {
  // The save call needs the folder to exist, so it is made first.
  ASSERT_TRUE(fs::CreateDirectories(State().override_folder + "SystemCondition"));
  ASSERT_TRUE(SaveSystemConditionFile(Path("Standard.scnd"), GoldenCategories()));
  EXPECT_EQ(ReadFile("MERVO_override/SystemCondition/Standard.scnd"), Golden("condition.scnd"));
  EXPECT_EQ(LoadSystemConditionFile(State().override_folder, "Standard"), GoldenCategories());
  // The profile may name it with the extension, in any case.
  EXPECT_EQ(LoadSystemConditionFile(State().override_folder, "Standard.SCND"), GoldenCategories());
}

// Every field distinct, at the loaders' limits: 24 categories, 25 choices, full-length texts,
// grade numbers outside any name list.
TEST_F(ConditionFileTest, EveryFieldSurvivesAWriteAndARead) {
  std::vector<SystemConditionCategory> categories;
  for (int n = 0; n < kMaxConditionCategories; ++n) {
    SystemConditionCategory c;
    c.name = FormatText("category %02d", n);
    // Category 5's name is padded with 'x' up to the name capacity, to test the longest name.
    if (n == 5) c.name.resize(kConditionNameCapacity, 'x');
    c.multiple = n % 3 == 1;
    // Category 0 gets the full kMaxConditionChoices, and the others get n % 7, from 0 to 6. Some
    // categories therefore have no choices.
    const int count = n == 0 ? kMaxConditionChoices : n % 7;
    for (int i = 0; i < count; ++i) {
      std::string text = FormatText("answer %d of %d, with 'marks' & [dents]", i, n);
      // Choice 24 of category 0 is padded with 'y' to the choice capacity.
      if (n == 0 && i == 24) text.resize(kConditionChoiceCapacity, 'y');
      // The grade n*100 + i - 50 is different for every choice, and negative for category 0 (from
      // -50 to -26), outside any name list.
      c.choices.push_back({text, n * 100 + i - 50});
    }
    categories.push_back(c);
  }
  ASSERT_TRUE(fs::CreateDirectories(State().override_folder + "SystemCondition"));
  ASSERT_TRUE(SaveSystemConditionFile(Path("all.scnd"), categories));
  EXPECT_EQ(LoadSystemConditionFile(State().override_folder, "all.scnd"), categories);
}

// What a client may leave in the folder: each text loads within the limits.
struct LoadCase {
  std::string name;
  std::string text;
  size_t categories;
  size_t first_choices;
  std::string first_name;
};

// "CATAGORIES" is the key as spelled in the file format.
const std::string kHead = "[GENERAL]\nCATAGORIES = ";

// The category count is clamped to 0 to 24, and the choice count to 0 to 25. Without [GENERAL]
// nothing loads. A missing section yields an empty category, and names are cut to 31 characters. A
// NUL ends the text, so the CHOICES after it is unseen, and a non-numeric count reads as 0 while
// the name's bytes are kept.
const LoadCase kLoadCases[] = {
    {"negative category count", kHead + "-5\n[CATAGORY_0]\nNAME = \"A\"\n", 0, 0, ""},
    {"huge category count", kHead + "99999999999\n[CATAGORY_0]\nNAME = \"A\"\nCHOICES = 1\nCHOICE0 = \"x\"\n", 24, 1,
     "A"},
    {"no general section", "[CATAGORY_0]\nNAME = \"A\"\n", 0, 0, ""},
    {"negative choice count", kHead + "1\n[CATAGORY_0]\nNAME = \"A\"\nCHOICES = -3\n", 1, 0, "A"},
    {"choice count above 25", kHead + "1\n[CATAGORY_0]\nNAME = \"A\"\nCHOICES = 40\n", 1, 25, "A"},
    // A missing category stays empty: nothing is taken from the next one.
    {"missing category section", kHead + "2\n[CATAGORY_1]\nNAME = \"B\"\nCHOICES = 2\n", 2, 0, ""},
    {"long name cut to 31", kHead + "1\n[CATAGORY_0]\nNAME = \"" + std::string(40, 'n') + "\"\n", 1, 0,
     std::string(31, 'n')},
    {"text ends at a NUL byte", kHead + "1\n[CATAGORY_0]\nNAME = \"A\"\n" + std::string(1, '\0') + "CHOICES = 3\n", 1,
     0, "A"},
    {"binary bytes", kHead + "1\n[CATAGORY_0]\nNAME = \"\xff\x80\x01\"\nCHOICES = \x90\n", 1, 0, "\xff\x80\x01"},
};

class ConditionLoadTest : public ConditionFileTest, public ::testing::WithParamInterface<LoadCase> {};

// The bytes are compared after loading, so a load never rewrites what a client left.
TEST_P(ConditionLoadTest, LoadsWithinTheLimitsAndLeavesTheFileAlone) {
  const LoadCase& c = GetParam();
  WriteFile("MERVO_override/SystemCondition/odd.scnd", c.text);
  std::vector<SystemConditionCategory> categories = LoadSystemConditionFile(State().override_folder, "odd");
  ASSERT_EQ(categories.size(), c.categories);
  if (!categories.empty()) {
    EXPECT_EQ(categories[0].choices.size(), c.first_choices);
    EXPECT_EQ(categories[0].name, c.first_name);
  }
  EXPECT_EQ(ReadFile("MERVO_override/SystemCondition/odd.scnd"), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ConditionLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                           std::string name;
                           for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST_F(ConditionFileTest, ThirtyCategoriesLoadAsTwentyFourWithTheLogLine) {
  // Spaces around '=', CRLF ends, blank lines and trailing spaces after headers and values are all
  // accepted.
  std::string text = "[GENERAL]\r\nCATAGORIES   =  30\r\n";
  for (int n = 0; n < 30; ++n) text += FormatText("\r\n\r\n[CATAGORY_%d] \r\nNAME      = \"Cat %d\" \r\n", n, n);
  WriteFile("MERVO_override/SystemCondition/thirty.scnd", text);
  std::vector<SystemConditionCategory> categories = LoadSystemConditionFile(State().override_folder, "thirty");
  ASSERT_EQ(categories.size(), 24u);
  // The 24th loaded category is "Cat 23", so the first 24 are kept in their order.
  EXPECT_EQ(categories[23].name, "Cat 23");
  EXPECT_NE(ReadFile(kLogPath).find("System Condition categories exceeds maximum of 24.  Truncating.\n"),
            std::string::npos);
  EXPECT_EQ(ReadFile("MERVO_override/SystemCondition/thirty.scnd"), text);
}

TEST_F(ConditionFileTest, ANameOutsideTheFolderLoadsNothing) {
  WriteFile("MERVO_override/secret.scnd", "[GENERAL]\nCATAGORIES = 1\n[CATAGORY_0]\nNAME = \"A\"\n");
  // Each name climbs out of SystemCondition through ".." with either slash. Nothing loads, though
  // secret.scnd exists one level up.
  for (const char* name : {"..\\secret", "../secret.scnd", "sub\\..\\..\\secret"}) {
    EXPECT_TRUE(LoadSystemConditionFile(State().override_folder, name).empty()) << name;
  }
}

}  // namespace
