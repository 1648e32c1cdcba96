// The edit window: cosmetic grading with its marks, multiple choice and the grade, system
// information commits, user fields applied to all Chromebooks, and the output made again.
#include "chromebook/edit_window.h"
#include "endpoint_stand_ins.h"
#include "panel_fixture.h"

namespace {

// The condition file has Lid (multi-select, grades 0/2/4), Screen (single, 0/7) and Keys (single,
// one choice of grade 1). The template has three user fields, two of them prompt tags. The profile
// names both files.
class EditWindowTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The file spells its keys CATAGORIES and CATAGORY_n, the same spelling used throughout these
    // tests' condition files.
    WriteFile("MERVO_override/SystemCondition/Grading.scnd",
              "[GENERAL]\nCATAGORIES   =  3\n"
              "\n\n[CATAGORY_0] \nNAME      = \"Lid\" \nMULTISEL  = 1 \nCHOICES   = 3 \n"
              "CHOICE0    = \"Clean\" \nGRADE0     = 0 \nCHOICE1    = \"Scratched\" \nGRADE1     = 2 \n"
              "CHOICE2    = \"Dented\" \nGRADE2     = 4 \n"
              "\n\n[CATAGORY_1] \nNAME      = \"Screen\" \nMULTISEL  = 0 \nCHOICES   = 2 \n"
              "CHOICE0    = \"Perfect\" \nGRADE0     = 0 \nCHOICE1    = \"Cracked\" \nGRADE1     = 7 \n"
              "\n\n[CATAGORY_2] \nNAME      = \"Keys\" \nMULTISEL  = 0 \nCHOICES   = 1 \n"
              "CHOICE0    = \"All present\" \nGRADE0     = 1 \n");
    WriteFile("MERVO_override/UserFieldTemplates/Site.usr",
              "[REPORT_TEMPLATE]\n  USER_FIELDS                 = 3\n"
              "  USER_FIELD_NAME_00          = \"Customer\"\n"
              "  USER_FIELD_NAME_01          = \"<PROMPT2:PO Number>\"\n"
              "  USER_FIELD_NAME_02          = \"<PROMPT6:Pallet>\"\n");
    UseProfile("SYSTEM_CONDITION_FILE = \"Grading\"\nUSER_FIELDS_TEMPLATE = \"Site\"\n");
  }
  void TearDown() override {
    // Closing the window here keeps an open window from carrying over into the next test.
    CloseChromebookEditWindow();
    PanelTest::TearDown();
  }

  // Uses EXPECT because ASSERT cannot be used in a function returning a value; with the window
  // closed, the test fails and gets a default view.
  static EditWindowView View() {
    EditWindowView view;
    EXPECT_TRUE(ChromebookEditWindowView(view));
    return view;
  }
  // Runs one step on the open window; the window closes when the step says so.
  static void Step(const std::function<bool(ChromebookEditWindow&)>& work) {
    // Fails the test at once when no window is open.
    ASSERT_TRUE(WithChromebookEditWindow(work));
  }
  // Counts by serial, because the recorded calls span every test of the program.
  static size_t CallsFor(const std::string& serial) {
    size_t n = 0;
    for (const CreateLogsCall& call : CreateLogsCalls()) n += call.serial == serial;
    return n;
  }
};

// A finished slot graded "Need": completing every category must set a grade and start the end of
// run again.
TEST_F(EditWindowTest, CosmeticGradingMarksJoinsChoicesAndGradesAFinishedRunAgain) {
  Put(4, [](Slot& s) {
    s.status = "Passed!";
    s.condition_grade = "Need";
    s.record.serial_number = "CB-GRADE";
  });
  ASSERT_EQ(OpenChromebookEditWindow(EditMode::kCosmeticGrading, 4), "");
  EditWindowView view = View();
  // "? " marks a category with no stored answer yet.
  EXPECT_EQ(view.fields, (std::vector<std::string>{"? Lid", "? Screen", "? Keys"}));
  EXPECT_TRUE(view.multiple);
  EXPECT_EQ(view.values, (std::vector<std::string>{"Clean", "Scratched", "Dented"}));
  EXPECT_EQ(view.selected_values, std::vector<int>{0});  // no stored value: the first choice

  // Two choices of grades 2 and 4.
  Step([](ChromebookEditWindow& w) {
    // The text lists the choices in choice order whatever order the indexes came in, and the
    // number is the highest grade chosen, 4.
    EXPECT_EQ(w.SelectValues({2, 1}), "");
    return w.Update();
  });
  Slot slot = Get(4);
  ASSERT_EQ(slot.record.condition_answers.size(), 1u);
  EXPECT_EQ(slot.record.condition_answers[0].text, "Scratched | Dented");
  EXPECT_EQ(slot.record.condition_answers[0].number, 4);
  view = View();
  EXPECT_EQ(view.fields, (std::vector<std::string>{"Lid", "? Screen", "? Keys"}));
  EXPECT_EQ(view.selected_field, 1);  // the next category is shown
  // A single-choice category ends with kTypeInManually, and the text box stays hidden until that
  // entry is chosen.
  EXPECT_EQ(view.values.back(), kTypeInManually);
  EXPECT_FALSE(view.text_shown);

  // A typed answer; one category is still open.
  Step([](ChromebookEditWindow& w) {
    // Screen has two choices, so index 2 is the type-in entry and the typed text becomes the
    // answer.
    EXPECT_EQ(w.SelectValues({2}), "");
    w.SetText("Hairline mark");
    return w.Update();
  });
  // With Keys still open, the grade stays "Need" and no end of run starts.
  EXPECT_EQ(Get(4).condition_grade, "Need");
  EXPECT_EQ(CallsFor("CB-GRADE"), 0u);

  Step([](ChromebookEditWindow& w) { return w.Update(); });  // "All present", grade 1
  EditWindowView closed;
  EXPECT_FALSE(ChromebookEditWindowView(closed));
  slot = Get(4);
  EXPECT_EQ(slot.condition_grade, "C5");  // grade 4 is the highest: the fifth default name
  // The end of run starts once, asynchronously, after the last category.
  EXPECT_TRUE(WaitUntil([] { return CallsFor("CB-GRADE") == 1; }));
}

// Lid's joined text is split back into choices 1 and 2. Screen's text matches no choice, so it
// shows as typed in.
TEST_F(EditWindowTest, StoredValuesAreShownSelectedOrTypedIn) {
  Put(2, [](Slot& s) {
    s.record.condition_answers = {{"Lid", 4, "Scratched | Dented"}, {"Screen", 0, "Sticker residue"}};
  });
  ASSERT_EQ(OpenChromebookEditWindow(EditMode::kCosmeticGrading, 2), "");
  EXPECT_EQ(View().fields, (std::vector<std::string>{"Lid", "Screen", "? Keys"}));
  std::vector<int> lid = View().selected_values;
  // Sorting first means the check does not depend on the order of the indexes.
  std::sort(lid.begin(), lid.end());
  EXPECT_EQ(lid, (std::vector<int>{1, 2}));
  // SelectField answers empty on success, so the step returns false and the window stays open.
  Step([](ChromebookEditWindow& w) { return !w.SelectField(1).empty(); });
  EditWindowView view = View();
  EXPECT_EQ(view.selected_values, std::vector<int>{2});  // "<Type In Manually>"
  EXPECT_TRUE(view.text_shown);
  EXPECT_EQ(view.text, "Sticker residue");
}

// System-information edits stay in the window until Commit. An emptied field keeps its stored
// value, and long text is cut to 47 characters.
TEST_F(EditWindowTest, SystemInformationCommitKeepsFieldsLeftEmpty) {
  Put(1, [](Slot& s) {
    s.record.manufacturer = "Acer";
    s.record.hardware_id = "HWID-1";
  });
  ASSERT_EQ(OpenChromebookEditWindow(EditMode::kSystemInformation, 1), "");
  EXPECT_EQ(View().fields[3], "HWID");
  Step([](ChromebookEditWindow& w) {
    EXPECT_EQ(w.SelectField(3), "");
    w.SetText("");
    w.Update();
    EXPECT_EQ(w.SelectField(0), "");
    w.SetText("Acer Inc. with a name far longer than forty-seven characters");
    w.Update();
    // Returning false keeps the window open so the next step can commit.
    return false;
  });
  EXPECT_EQ(Get(1).record.manufacturer, "Acer");  // nothing reaches the slot before commit
  Step([](ChromebookEditWindow& w) {
    w.Commit();
    return true;
  });
  Slot slot = Get(1);
  EXPECT_EQ(slot.record.hardware_id, "HWID-1");
  EXPECT_EQ(slot.record.manufacturer, "Acer Inc. with a name far longer than forty-sev");
}

TEST_F(EditWindowTest, ApplyToAllCopiesValuesToEverySlotAndKeepsPromptsOneToFour) {
  // Prompt index 1 is preset to "old" so the commit can be seen replacing it.
  UpdateServerSettings([](ServerSettings& s) { s.prompts[1] = "old"; });
  Put(3, [](Slot& s) { s.status = "Passed!"; s.record.serial_number = "CB-USER"; });
  Put(7, [](Slot&) {});
  ASSERT_EQ(OpenChromebookEditWindow(EditMode::kUserFields, 3), "");
  EXPECT_EQ(View().fields, (std::vector<std::string>{"Customer", "PO Number", "Pallet"}));
  const char* values[] = {"ACME", "PO-77", "P9"};
  for (int i = 0; i < 3; ++i) {
    Step([&](ChromebookEditWindow& w) {
      EXPECT_EQ(w.SelectField(i), "");
      w.SetText(values[i]);
      w.Update();
      return false;
    });
  }
  // After each field is set in its own step, the slot reads "Done" even before the commit.
  EXPECT_EQ(Get(3).user_fields_state, "Done");
  Step([](ChromebookEditWindow& w) {
    // Applying to all on commit copies the values to every slot (slot 7 here), into the server
    // settings with auto apply on, and into both ini files.
    w.SetApplyToAll(true);
    w.Commit();
    return true;
  });
  const std::vector<std::string> expected{"ACME", "PO-77", "P9"};
  EXPECT_EQ(Get(7).record.user_field_values, expected);
  EXPECT_EQ(Get(7).user_fields_state, "Done");
  const ServerSettings st = GetServerSettings();
  EXPECT_EQ(st.chromebook.auto_apply_user_fields, 1);
  EXPECT_EQ(st.chromebook.user_field_values, expected);
  // "<PROMPT2:PO Number>" lands at index 1, so prompt N maps to index N-1; "Customer" has no
  // prompt.
  EXPECT_EQ(st.prompts[1], "PO-77");
  for (int i : {0, 2, 3}) EXPECT_EQ(st.prompts[i], "") << i;  // "<PROMPT6" is no server prompt
  EXPECT_NE(ReadFile("config/HBServer.ini").find("USER_FIELD_VALUE_1 = \"PO-77\""), std::string::npos);
  EXPECT_NE(ReadFile("config/HBServer_local.ini").find("\"PO-77\""), std::string::npos);
  // The committed slot had Passed, so its end of run runs again, once.
  EXPECT_TRUE(WaitUntil([] { return CallsFor("CB-USER") == 1; }));
}

// With no templates, the grading and user-field windows refuse with their messages, slot -1 means
// no device, and no window opens.
TEST_F(EditWindowTest, WithoutTemplatesTheWindowsStayClosed) {
  UseProfile("");
  Put(0, [](Slot&) {});
  EXPECT_NE(OpenChromebookEditWindow(EditMode::kCosmeticGrading, 0).find("No Cosmetic Grading Template"),
            std::string::npos);
  EXPECT_NE(OpenChromebookEditWindow(EditMode::kUserFields, 0).find("No user-field template"), std::string::npos);
  EXPECT_EQ(OpenChromebookEditWindow(EditMode::kSystemInformation, -1),
            "You must first select a device before trying to use this button");
  EditWindowView view;
  EXPECT_FALSE(ChromebookEditWindowView(view));
}

}  // namespace
