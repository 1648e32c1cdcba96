// The condition-file editor against the override folder: what it writes after each change,
// and every refusal leaving the file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "foundation/log.h"
#include "platform/fs.h"
#include "profile_fixture.h"
#include "profiles/condition_editor.h"
#include "profiles/profile_hooks.h"
#include "support/scripted_console.h"

namespace {

// Each test starts from the golden file saved as Standard.scnd. Every published list is recorded,
// so tests can count how often the file list changes.
class ConditionEditorTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    WriteFile("MERVO_override/SystemCondition/Standard.scnd", Golden("condition.scnd"));
    GetProfileHooks().publish_option_list = [this](OptionList list) { published.push_back(list); };
  }
  // The hook captures this. Resetting it to a no-op keeps later tests from pushing into a
  // destroyed fixture's vector.
  void TearDown() override {
    GetProfileHooks().publish_option_list = [](OptionList) {};
    ProfileTest::TearDown();
  }

  // Stored gives the exact bytes on disk. Loaded parses them, so tests can check both the layout
  // and the meaning.
  std::string Stored(const std::string& name) { return ReadFile("MERVO_override/SystemCondition/" + name + ".scnd"); }
  std::vector<SystemConditionCategory> Loaded(const std::string& name) {
    return LoadSystemConditionFile(State().override_folder, name);
  }

  // The console queues scripted answers for question boxes and records every box shown, in order.
  ScriptedConsole console;
  ConditionEditor editor;
  std::vector<OptionList> published;
};

// Laptops.SCND is listed but notes.txt and SysCndGrades.ini are not, so the extension matches in
// any case. With no profile file set, the first listed file opens. The grade names are read from
// SysCndGrades.ini.
TEST_F(ConditionEditorTest, OpensTheProfilesFileOrTheFirstWithTheGradeNames) {
  WriteFile("MERVO_override/SystemCondition/Laptops.SCND", "[GENERAL]\nCATAGORIES = 1\n[CATAGORY_0]\nNAME = \"Lid\"\n");
  WriteFile("MERVO_override/SystemCondition/notes.txt", "");
  WriteFile("MERVO_override/SystemCondition/SysCndGrades.ini",
            "[SysCnd]\nGRADE_COUNT = 3\nGRADE_0 = \"A\"\nGRADE_1 = \"B\"\nGRADE_2 = \"C\"\n");
  editor.Open();
  ConditionEditorView view = editor.View();
  EXPECT_EQ(view.files, (std::vector<std::string>{"Laptops", "Standard"}));
  EXPECT_EQ(view.file, "Laptops");
  EXPECT_EQ(view.grades, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(view.categories.size(), 1u);

  // The profile names the file with its extension, and that file is opened in place of the first
  // listed.
  UpdateProductSettings([](ProductSettings& ps) { ps.system_condition_file = "Standard.scnd"; });
  editor.Open();
  EXPECT_EQ(editor.View().file, "Standard");
  EXPECT_EQ(editor.View().categories.size(), 2u);
}

TEST_F(ConditionEditorTest, EachChangeRewritesTheWholeFile) {
  editor.Open();
  // NewFile saves the categories on screen under the new name. The list grows, so kConditions is
  // published once.
  ASSERT_TRUE(editor.NewFile("Tablets"));
  EXPECT_EQ(Stored("Tablets"), Golden("condition.scnd"));  // the categories shown, under the new name
  EXPECT_EQ(editor.View().files, (std::vector<std::string>{"Standard", "Tablets"}));
  EXPECT_EQ(published, (std::vector<OptionList>{OptionList::kConditions}));

  // The surrounding spaces are trimmed, so "Case" is stored. The new category follows Screen and
  // Keyboard and is selected as index 2.
  editor.SetCategoryName("  Case  ");
  editor.SetMultiple(true);
  ASSERT_TRUE(editor.AddCategory());
  EXPECT_EQ(editor.View().category, 2);
  editor.SetChoiceText("Dented corner");
  ASSERT_TRUE(editor.AddChoice());
  editor.SetChoiceText("Like new");
  ASSERT_TRUE(editor.AddChoice());
  // The second AddChoice leaves "Like new" selected, so the update gives it grade 7. Deleting
  // choice 0 then drops "Dented corner".
  ASSERT_TRUE(editor.SetGrade(7));
  ASSERT_TRUE(editor.UpdateChoice());
  ASSERT_TRUE(editor.ChooseChoice(0));
  ASSERT_TRUE(editor.DeleteChoice());
  std::vector<SystemConditionCategory> expected = {{"Screen", true, {{"No marks", 0}, {"Cracked glass", 9}}},
                                                   {"Keyboard", false, {}},
                                                   {"Case", true, {{"Like new", 7}}}};
  EXPECT_EQ(Loaded("Tablets"), expected);
  // The stored bytes are the formatted text with CRLF line ends.
  EXPECT_EQ(Stored("Tablets"), fs::ToCrLf(FormatSystemConditionFile(expected)));

  // Deleting a category with choices asks first.
  ASSERT_TRUE(editor.ChooseCategory(0));
  // The answer is queued before the call, so the deletion question is answered Yes and exactly one
  // box appears.
  console.Answer(Answer::kYes);
  ASSERT_TRUE(editor.DeleteCategory());
  ASSERT_EQ(console.Boxes().size(), 1u);
  EXPECT_EQ(console.Boxes()[0].title, "Deletion Warning!");
  EXPECT_EQ(console.Boxes()[0].text,
            "This category has choices already set up.\r\n\r\nAre you sure you want to delete it?");
  expected.erase(expected.begin());
  EXPECT_EQ(Loaded("Tablets"), expected);
  // Standard is untouched, since every edit after NewFile went to Tablets.
  EXPECT_EQ(Stored("Standard"), Golden("condition.scnd"));

  // Replacing a file keeps the list as long: nothing is published.
  console.Answer(Answer::kYes);
  // "standard.scnd" matches Standard regardless of case and extension, so this is a replace. The
  // list keeps its length, so nothing is published, and Standard now holds the current categories.
  ASSERT_TRUE(editor.NewFile("standard.scnd"));
  EXPECT_EQ(published.size(), 1u);
  EXPECT_EQ(Loaded("Standard"), expected);

  // Deleting the open file removes it from disk, moves to the remaining file, and publishes
  // because the list shrank.
  ASSERT_TRUE(editor.DeleteFile());
  EXPECT_FALSE(fs::Exists("MERVO_override/SystemCondition/Standard.scnd"));
  EXPECT_EQ(editor.View().files, (std::vector<std::string>{"Tablets"}));
  EXPECT_EQ(editor.View().file, "Tablets");
  EXPECT_EQ(published.size(), 2u);
}

// prepare sets up state and queues answers. act is the one call that must return false. An empty
// caption means no box may appear.
struct Refusal {
  std::string name;
  std::function<void(ConditionEditor&, ScriptedConsole&)> prepare;
  std::function<bool(ConditionEditor&)> act;
  std::string caption;  // "" : refused without a box
  std::string text;
};

void Category(ConditionEditor& e, const std::string& name) { e.SetCategoryName(name); }
void ChoiceText(ConditionEditor& e, const std::string& text) { e.SetChoiceText(text); }

const std::string kDupCategory = "There is already a category with this name in your list.";
const std::string kBadText = "A category name cannot hold a double quote (\") or a line break.";
const std::string kBadChoice = "A choice description cannot hold a double quote (\") or a line break.";

// Each entry pairs a setup with the refused call and the exact box expected.
const Refusal kRefusals[] = {
    {"duplicate category", [](ConditionEditor& e, ScriptedConsole&) { Category(e, "Screen"); },
     [](ConditionEditor& e) { return e.AddCategory(); }, "Duplicate Entry Exists", kDupCategory},
    {"empty category name", [](ConditionEditor& e, ScriptedConsole&) { Category(e, "   "); },
     [](ConditionEditor& e) { return e.AddCategory(); }, "Invalid Entry", "Type the category name first."},
    {"quote in a category name", [](ConditionEditor& e, ScriptedConsole&) { Category(e, "Lid \"top\""); },
     [](ConditionEditor& e) { return e.AddCategory(); }, "Invalid Entry", kBadText},
    {"line break in a category name", [](ConditionEditor& e, ScriptedConsole&) { Category(e, "Lid\r\ntop"); },
     [](ConditionEditor& e) { return e.AddCategory(); }, "Invalid Entry", kBadText},
    {"category name of 32", [](ConditionEditor& e, ScriptedConsole&) { Category(e, std::string(32, 'c')); },
     [](ConditionEditor& e) { return e.AddCategory(); }, "Invalid Entry",
     "A category name holds at most 31 characters."},
    {"23 categories",
     [](ConditionEditor& e, ScriptedConsole&) {
       // Part 2 to Part 22 are 21 adds on top of the two golden categories, 23 in all. The next
       // add is then refused with no box.
       for (int n = 2; n < 23; ++n) {
         Category(e, FormatText("Part %d", n));
         e.AddCategory();
       }
       Category(e, "One more");
     },
     [](ConditionEditor& e) { return e.AddCategory(); }, "", ""},
    {"category renamed to another's name",
     [](ConditionEditor& e, ScriptedConsole&) {
       // Category 1 is Keyboard, so renaming it to Screen clashes with category 0.
       e.ChooseCategory(1);
       Category(e, "Screen");
     },
     [](ConditionEditor& e) { return e.UpdateCategory(); }, "Duplicate Entry Exists", kDupCategory},
    {"category kept when the question is answered No",
     [](ConditionEditor& e, ScriptedConsole& c) {
       // Category 0 has choices, so the question still shows. Answering No makes the delete return
       // false.
       e.ChooseCategory(0);
       c.Answer(Answer::kNo);
     },
     [](ConditionEditor& e) { return e.DeleteCategory(); }, "Deletion Warning!",
     "This category has choices already set up.\r\n\r\nAre you sure you want to delete it?"},
    {"choice without a category", [](ConditionEditor& e, ScriptedConsole&) { ChoiceText(e, "Worn"); },
     [](ConditionEditor& e) { return e.AddChoice(); }, "No Category Selected",
     "Choose the category the choice belongs to first."},
    {"25th choice",
     [](ConditionEditor& e, ScriptedConsole&) {
       // Keyboard starts with no choices. Key 0 to Key 23 fill it with 24, and Key 24 is the
       // refused 25th.
       e.ChooseCategory(1);
       for (int i = 0; i < 24; ++i) {
         ChoiceText(e, FormatText("Key %d", i));
         e.AddChoice();
       }
       ChoiceText(e, "Key 24");
     },
     [](ConditionEditor& e) { return e.AddChoice(); }, "Choice Options Exceeded",
     "You have exceeded the number of choices supported by this option"},
    {"duplicate choice",
     [](ConditionEditor& e, ScriptedConsole&) {
       e.ChooseCategory(0);
       // "No marks" is already a choice of Screen.
       ChoiceText(e, "No marks");
     },
     [](ConditionEditor& e) { return e.AddChoice(); }, "Duplicate Entry Exists",
     "There is already choice with this description in your list."},
    {"choice of 256",
     [](ConditionEditor& e, ScriptedConsole&) {
       e.ChooseCategory(0);
       // The limit is 255 characters, so 256 is refused.
       ChoiceText(e, std::string(256, 'd'));
     },
     [](ConditionEditor& e) { return e.AddChoice(); }, "Invalid Entry",
     "A choice description holds at most 255 characters."},
    {"choice with a line break",
     [](ConditionEditor& e, ScriptedConsole&) {
       e.ChooseCategory(0);
       ChoiceText(e, "Scuffed\nbase");
     },
     [](ConditionEditor& e) { return e.AddChoice(); }, "Invalid Entry", kBadChoice},
    {"choice renamed to another's text",
     [](ConditionEditor& e, ScriptedConsole&) {
       // Choice 0 is "No marks", and renaming it to "Cracked glass" clashes with choice 1. The box
       // text differs from the add case's.
       e.ChooseCategory(0);
       e.ChooseChoice(0);
       ChoiceText(e, "Cracked glass");
     },
     [](ConditionEditor& e) { return e.UpdateChoice(); }, "Duplicate Entry Exists",
     "There is already an option with this description in your list."},
    // The file finds keys by text: this choice would read back with the wrong grade.
    {"choice naming a key",
     [](ConditionEditor& e, ScriptedConsole&) {
       e.ChooseCategory(0);
       e.ChooseChoice(0);
       ChoiceText(e, "see GRADE1");
     },
     [](ConditionEditor& e) { return e.UpdateChoice(); }, "Invalid Entry",
     "This text cannot be stored in a condition file as typed: the file would read it back differently (it "
     "names one of the file's keys or sections, such as CHOICES or GRADE1)."},
    {"file name with a folder", [](ConditionEditor&, ScriptedConsole&) {},
     [](ConditionEditor& e) { return e.NewFile("..\\Standard"); }, "Invalid File Name",
     "A condition file name cannot be empty or hold \\ / : * ? \" < > | or a control character."},
    {"empty file name", [](ConditionEditor&, ScriptedConsole&) {}, [](ConditionEditor& e) { return e.NewFile(".scnd"); },
     "Invalid File Name",
     "A condition file name cannot be empty or hold \\ / : * ? \" < > | or a control character."},
    {"existing file kept when the question is answered No",
     [](ConditionEditor&, ScriptedConsole& c) { c.Answer(Answer::kNo); },
     [](ConditionEditor& e) { return e.NewFile("STANDARD"); }, "Save As",
     "STANDARD.scnd already exists.\r\nDo you want to replace it?"},
};

// Runs the editor fixture once per kRefusals entry.
class ConditionRefusalTest : public ConditionEditorTest, public ::testing::WithParamInterface<Refusal> {};

// The bytes, view and box count are captured after prepare, so only act is judged. A refusal may
// add at most one box, must keep the file, categories and file list, and must publish nothing.
TEST_P(ConditionRefusalTest, RefusesAndLeavesTheFileAsItWas) {
  const Refusal& r = GetParam();
  editor.Open();
  r.prepare(editor, console);
  const std::string before = Stored("Standard");
  const ConditionEditorView view = editor.View();
  const size_t boxes = console.Boxes().size();
  EXPECT_FALSE(r.act(editor));
  std::vector<ScriptedConsole::Box> shown = console.Boxes();
  if (r.caption.empty()) {
    EXPECT_EQ(shown.size(), boxes);
  } else {
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().title, r.caption);
    EXPECT_EQ(shown.back().text, r.text);
  }
  EXPECT_EQ(Stored("Standard"), before);
  EXPECT_EQ(editor.View().categories, view.categories);
  EXPECT_EQ(editor.View().files, (std::vector<std::string>{"Standard"}));
  EXPECT_TRUE(published.empty());
}

// gtest names allow only letters, digits and underscores, so every other character becomes '_'.
INSTANTIATE_TEST_SUITE_P(Boxes, ConditionRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           std::string name;
                           // The cast to unsigned char keeps isalnum defined for bytes above 127.
                           for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Thirty categories load as 24, and CHOICES = 99 loads as 25 choices even with no choice texts
// present. Opening never writes, so the bytes stay as given.
TEST_F(ConditionEditorTest, OpeningAnOversizedFileLeavesItAlone) {
  std::string text = "[GENERAL]\nCATAGORIES = 30\n";
  for (int n = 0; n < 30; ++n) text += FormatText("[CATAGORY_%d]\nNAME = \"C%d\"\nCHOICES = 99\n", n, n);
  WriteFile("MERVO_override/SystemCondition/Standard.scnd", text);
  editor.Open();
  EXPECT_EQ(editor.View().categories.size(), 24u);
  EXPECT_EQ(editor.View().categories[3].choices.size(), 25u);
  EXPECT_EQ(Stored("Standard"), text);
}

// The save fails, so the add returns false, the view keeps the two stored categories, an error box
// is shown, and the folder is left in place.
TEST_F(ConditionEditorTest, AWriteFailureKeepsTheShownCategoriesAsStored) {
  editor.Open();
  // A folder in the file's place: the rename over it fails.
  const std::string path = fs::Resolve(State().override_folder + "SystemCondition\\Standard.scnd");
  ASSERT_EQ(std::remove(path.c_str()), 0);
  ASSERT_TRUE(fs::CreateDirectories(path));
  editor.SetCategoryName("Hinge");
  EXPECT_FALSE(editor.AddCategory());
  EXPECT_EQ(editor.View().categories.size(), 2u);
  ASSERT_FALSE(console.Boxes().empty());
  EXPECT_EQ(console.Boxes().back().title, "Cannot Save System Condition File");
  EXPECT_TRUE(fs::IsDirectory(path));
}

}  // namespace
