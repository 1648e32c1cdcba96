// The script editor window: edits saved as the file's bytes, a script deleted only on Yes, the
// debug log, and the test run off the caller's thread.
#include "console/script_editor_window.h"

#include <gtest/gtest.h>

#include <fstream>

#include "erp/script_run.h"
#include "foundation/log.h"
#include "platform/state.h"
#include "support/gate.h"
#include "support/panel_fields.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// Holds each prompt window at a gate, then answers OK with the first choice of each field.
class PromptConsole : public ScriptedConsole {
 public:
  // Records the title and fields under the mutex, because the script run calls this on its own
  // thread while the test reads Shown(). It then waits at gate_, and afterwards answers each field
  // with its first choice, or "typed" when the field has none. Returning true stands for OK.
  bool AskFields(const std::string& title, const std::string&, std::vector<PromptField>& fields) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      titles_.push_back(title);
      shown_ = fields;
    }
    gate_.Arrive();
    for (PromptField& f : fields) f.value = f.choices.empty() ? "typed" : f.choices.front();
    return true;
  }
  // Returns a copy taken under the lock, so the test reads a consistent set while the run thread
  // may still be inside AskFields.
  std::vector<PromptField> Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }
  // gate_ is public so the test can pass it to ResultWithin, wait for the arrival with WaitArrived
  // and release the prompt with Open.
  Gate gate_;

 private:
  std::mutex mutex_;
  std::vector<std::string> titles_;
  std::vector<PromptField> shown_;
};

class ScriptEditorTest : public TempFolderTest {
 protected:
  // The override folder is pointed into the temp folder before Reset, so every script under
  // MERVO_override/scripts is written and read back there. Reset drops whatever the window kept
  // from an earlier test.
  void SetUp() override {
    TempFolderTest::SetUp();
    State().override_folder = folder_ + "/MERVO_override";
    GetScriptEditorWindow().Reset();
  }
  void TearDown() override {
    // Any test run must end before the window is reset and the override folder cleared, so no run
    // thread still uses them.
    WaitUntil([] { return !GetScriptEditorWindow().TestRunning(); }, 20000);
    GetScriptEditorWindow().Reset();
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
  // Set and Run return the window's reply: empty when the edit or button was taken, otherwise the
  // refusal text.
  static std::string Set(const std::string& key, const std::string& value) {
    return GetScriptEditorWindow().Command("set", {{"key", key}, {"value", value}});
  }
  static std::string Run(const std::string& button, const std::string& argument = {}) {
    return GetScriptEditorWindow().Command("run", {{"button", button}, {"argument", argument}});
  }
  // Chooses the entry `text` of the choice field `key`, as the page sends it.
  static void Choose(const std::string& key, const std::string& text) {
    // The choices are read afresh for each step, because they follow earlier steps: for example,
    // the subcommands offered depend on the command chosen.
    const std::vector<PanelField> fields = GetScriptEditorWindow().Fields();
    const PanelField* field = FindField(fields, key);
    ASSERT_NE(field, nullptr) << key;
    for (size_t i = 0; i < field->choices.size(); ++i) {
      if (field->choices[i] == text) {
        ASSERT_EQ(Set(key, std::to_string(i)), "") << key << " " << text;
        return;
      }
    }
    // FAIL and the ASSERTs here only return from this helper, so the calling test still runs its
    // later steps.
    FAIL() << text << " is not offered in " << key;
  }
  // One step of an edit: "command VARIABLE" chooses, "variable TOKEN" types, "add_line" presses.
  static void Step(const std::string& step) {
    // Splits at the first blank only. "value A, B" gives key "value" and text "A, B"; "new_script"
    // has no blank and gives an empty text, which Run passes as an empty argument.
    const size_t blank = step.find(' ');
    const std::string key = step.substr(0, blank);
    const std::string text = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    // These keys are choice fields and are chosen by full text, as in "kind Database script
    // (.cfg)".
    if (key == "command" || key == "subcommand" || key == "kind" || key == "type" || key == "script") {
      Choose(key, text);
    } else if (key == "variable" || key == "value" || key == "lines") {
      ASSERT_EQ(Set(key, text), "") << step;
    } else {
      // Any other key is a button, with the rest of the step as its argument, as in "save_as
      // upload".
      ASSERT_EQ(Run(key, text), "") << step;
    }
  }
  // Boxes and documents the window raises during a test are read back from console_.
  ScriptedConsole console_;
};

// The header each .api file starts with. CRLF line ends and blank-padded keys are part of the
// compared bytes.
constexpr const char* kHead = "[DATABASE]\r\nTYPE             = \"MYSQL\"\r\n\r\n[SCRIPT_LINES]\r\n";

TEST_F(ScriptEditorTest, EditsAreSavedAsTheFileBytes) {
  WriteFile("MERVO_override/scripts/old.api",
            std::string(kHead) + "COUNT             = 3\r\nLINE_00           = \"VARIABLE CREATE A\"\r\n"
                                 "LINE_01           = \"VARIABLE ASSIGN A, 'one'\"\r\nLINE_02           = \"BLANK_LINE\"\r\n");
  struct Case {
    std::vector<std::string> steps;
    const char* file;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {{"command VARIABLE", "variable TOKEN", "add_line", "subcommand ASSIGN", "value 'abc'", "add_line",
        "command IF", "variable SYSTEM_MFG", "value 'Acme'", "add_line", "command }", "add_line", "lines 1", "move_down",
        "save_as upload"},
       "upload.api",
       std::string(kHead) + "COUNT             = 4\r\nLINE_00           = \"VARIABLE CREATE TOKEN\"\r\n"
                            "LINE_01           = \"IF SYSTEM_MFG == 'Acme'\"\r\n"
                            "LINE_02           = \"VARIABLE ASSIGN TOKEN, 'abc'\"\r\n"
                            "LINE_03           = \"}\"\r\n"},
      {{"kind Database script (.cfg)", "type SQL", "command DATABASE", "value 'asset_id'", "variable ASSET",
        "add_line", "save_as stock"},
       "stock.cfg",
       "[DATABASE]\r\nTYPE             = \"SQL\"\r\n\r\n[SCRIPT_LINES]\r\nCOUNT             = 1\r\n"
       "LINE_00           = \"DATABASE GET_VALUE 'asset_id', ASSET\"\r\n"},
      {{"script old.api", "lines 1", "value 'two'", "edit_line", "lines 0", "move_down", "lines 2", "delete_line",
        "save"},
       "old.api",
       std::string(kHead) + "COUNT             = 2\r\nLINE_00           = \"VARIABLE ASSIGN A, 'two'\"\r\n"
                            "LINE_01           = \"VARIABLE CREATE A\"\r\n"},
      {{"new_script", "command MESSAGE", "subcommand ADD_COMBO_FIELD", "variable Grade", "value A, B",
        "add_line", "command EXECUTE", "subcommand EXIT_SCRIPT", "add_line", "move_up", "save_as ask.api"},
       "ask.api",
       std::string(kHead) + "COUNT             = 2\r\nLINE_00           = \"EXECUTE EXIT_SCRIPT\"\r\n"
                            "LINE_01           = \"MESSAGE ADD_COMBO_FIELD Grade, A, B\"\r\n"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new script; the third case loads old.api by choosing it.
    GetScriptEditorWindow().Reset();
    for (const std::string& step : c.steps) {
      SCOPED_TRACE(step);
      Step(step);
    }
    EXPECT_EQ(ReadFile(std::string("MERVO_override/scripts/") + c.file), c.bytes) << c.file;
    const std::vector<PanelField> fields = GetScriptEditorWindow().Fields();
    // A "lines" label without "not saved" shows that the save cleared the unsaved mark.
    EXPECT_EQ(FindField(fields, "lines")->label.find("not saved"), std::string::npos) << c.file;
  }
  // gtest evaluates the streamed message only when the check fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(console_.Boxes().empty()) << console_.Boxes().front().title << ": " << console_.Boxes().front().text;
}

TEST_F(ScriptEditorTest, TheLinesTableShowsEachPartUnderItsHeading) {
  for (const char* step : {"command HTTP_POST", "subcommand BODY_ADD_VALUE", "variable serial", "value SYSTEM_SN#",
                           "add_line"}) {
    Step(step);
  }
  const std::vector<PanelField> fields = GetScriptEditorWindow().Fields();
  const PanelField* lines = FindField(fields, "lines");
  EXPECT_EQ(lines->columns, (std::vector<std::string>{"#", "Command", "Subcommand", "Variable", "Value"}));
  // The row index is two digits ("00"), matching the LINE_00 keys of the file.
  EXPECT_EQ(lines->rows, (std::vector<std::vector<std::string>>{{"00", "HTTP_POST", "BODY_ADD_VALUE", "serial",
                                                                  "SYSTEM_SN#"}}));
  EXPECT_EQ(lines->label, "1 Line (not saved)");
  // The "line" field shows the built text, with a comma between the variable and the value.
  EXPECT_EQ(FindField(fields, "line")->value, "HTTP_POST BODY_ADD_VALUE serial, SYSTEM_SN#");
  const std::vector<std::string>& names = FindField(fields, "value")->choices;
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), kDefinesHeading);
  for (const PanelField& f : fields) EXPECT_FALSE(f.label.empty()) << f.key;
  // A heading of the name list is no value.
  EXPECT_EQ(Set("value", kUserFieldsHeading), "A heading is no name: choose a name under it.");
}

// Five refused steps raise exactly five boxes, in step order. "../x" is refused because it is not
// a plain file name.
TEST_F(ScriptEditorTest, RefusedEditsShowTheirBox) {
  Step("add_line");
  Step("delete_line");
  Step("save");
  Step("run");
  Step("save_as ../x");
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].title, "Incomplete Line");
  EXPECT_EQ(boxes[0].text, "Choose a command.");
  EXPECT_EQ(boxes[1].title, "No Selection Made");
  EXPECT_EQ(boxes[2].title, "Cannot Save Script");
  EXPECT_EQ(boxes[3].title, "Cannot Run Script");
  EXPECT_EQ(boxes[4].text, "A script's name is a plain file name ending in .api or .cfg.");
}

TEST_F(ScriptEditorTest, AVariableIsCreatedOnceAndAtMost31Times) {
  // The file holds 31 CREATE lines, V00 to V30, the most the editor allows.
  std::string file = std::string(kHead) + "COUNT             = 31\r\n";
  for (int i = 0; i < 31; ++i) {
    file += FormatText("LINE_%02d           = \"VARIABLE CREATE V%02d\"\r\n", i, i);
  }
  WriteFile("MERVO_override/scripts/many.api", file);
  for (const char* step : {"script many.api", "command VARIABLE", "variable V31", "add_line", "lines 0",
                           "variable V05", "edit_line", "lines 0", "edit_line", "delete_line", "variable V31",
                           "add_line", "save"}) {
    Step(step);
  }
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Cannot Add Variable");
  EXPECT_EQ(boxes[0].text, "The maximum number of variables allowed already exists.");
  EXPECT_EQ(boxes[1].title, "Cannot Add Variable");
  EXPECT_EQ(boxes[1].text, "A variable of this name already exists");
  const std::string saved = ReadFile("MERVO_override/scripts/many.api");
  EXPECT_NE(saved.find("COUNT             = 31\r\nLINE_00           = \"VARIABLE CREATE V01\""), std::string::npos);
  EXPECT_NE(saved.find("LINE_30           = \"VARIABLE CREATE V31\""), std::string::npos) << saved;
}

TEST_F(ScriptEditorTest, SavingShowsTheScriptsFaults) {
  // "save_as acme" gains .api, and the save goes through even though the script check finds a
  // fault.
  for (const char* step : {"command IF", "variable SYSTEM_MFG", "value 'Acme'", "add_line", "save_as acme"}) Step(step);
  std::vector<PanelField> fields = GetScriptEditorWindow().Fields();
  ASSERT_NE(FindField(fields, "message"), nullptr);
  // The message holds the save notice followed by each fault the check finds, naming the file and
  // the line key.
  EXPECT_EQ(FindField(fields, "message")->value, "Saved acme.api.\r\nacme.api: LINE_00: no } after IF");
  for (const char* step : {"command }", "add_line", "save"}) Step(step);
  fields = GetScriptEditorWindow().Fields();
  EXPECT_EQ(FindField(fields, "message")->value, "Saved acme.api.");
}

TEST_F(ScriptEditorTest, DeletingAScriptAsksFirst) {
  WriteFile("MERVO_override/scripts/gone.api", std::string(kHead) + "COUNT             = 0\r\n");
  Step("script gone.api");
  // The No answer must leave the file byte for byte as written.
  console_.Answer(Answer::kNo);
  Step("delete_script");
  EXPECT_EQ(ReadFile("MERVO_override/scripts/gone.api"), std::string(kHead) + "COUNT             = 0\r\n");
  console_.Answer(Answer::kYes);
  Step("delete_script");
  EXPECT_FALSE(std::ifstream(folder_ + "/MERVO_override/scripts/gone.api").good());
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const ScriptedConsole::Box& box : boxes) {
    EXPECT_TRUE(box.question);
    EXPECT_EQ(box.title, "File Deletion Warning");
    // The box names the file by the override folder joined to "\\scripts\\gone.api", exactly as
    // compared here.
    EXPECT_EQ(box.text, "Are you sure you wish to delete this script?\r\n\r\n" + folder_ +
                            "/MERVO_override\\scripts\\gone.api");
  }
  const std::vector<PanelField> fields = GetScriptEditorWindow().Fields();
  // After the delete, the script choice goes back to index 0, a new script.
  EXPECT_EQ(FindField(fields, "script")->value, "0") << "back to a new script";
}

TEST_F(ScriptEditorTest, TheDebugLogOpensOnlyWhenThereIsOne) {
  Step("debug_log");
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Cannot Load Log");
  EXPECT_EQ(console_.Boxes()[0].text, "No debug log exists!");
  WriteFile(kScriptDebugLog, "log\r\n");
  Step("debug_log");
  EXPECT_EQ(console_.Documents(), std::vector<std::string>{kScriptDebugLog});
  // Once the log exists it opens as a document, and no further box is raised.
  EXPECT_EQ(console_.Boxes().size(), 1u);
}

TEST_F(ScriptEditorTest, ATestRunSavesTheScriptAndRunsItOnItsOwnThread) {
  // DISPLAY is added after "save_as probe", so the three-line file read at the end shows that
  // "run" saved the script before running it.
  for (const char* step : {"command MESSAGE", "subcommand SET_TITLE", "value 'Grade Check'", "add_line",
                           "subcommand ADD_COMBO_FIELD", "variable Grade", "value A, B", "add_line", "save_as probe",
                           "subcommand DISPLAY", "add_line"}) {
    Step(step);
  }
  PromptConsole prompts;
  // The run's query window waits at the gate: Run has to return before it is answered.
  const std::optional<std::string> started = ResultWithin<std::string>(
      std::chrono::seconds(10), prompts.gate_, [] { return Run("run"); });
  // An empty result within ten seconds means Run returned and was taken while the prompt still
  // waited at the gate.
  EXPECT_EQ(started, std::optional<std::string>("")) << "the run held the caller";
  EXPECT_TRUE(prompts.gate_.WaitArrived());
  std::vector<PanelField> fields = GetScriptEditorWindow().Fields();
  EXPECT_EQ(FindField(fields, "lines")->value, "2") << "the line being run is chosen";
  // The run button stays disabled while the run is in progress.
  EXPECT_FALSE(FindField(fields, "run")->enabled);
  // The fields are copied before the gate opens; AnswerFields then overwrites their values.
  const std::vector<PromptField> shown = prompts.Shown();
  prompts.gate_.Open();
  // The run ends before `prompts`, its console, goes.
  ASSERT_TRUE(WaitUntil([] { return !GetScriptEditorWindow().TestRunning(); }, 20000));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].label, "Grade");
  // ADD_COMBO_FIELD's value "A, B" becomes two choices, without blanks.
  EXPECT_EQ(shown[0].choices, (std::vector<std::string>{"A", "B"}));

  EXPECT_EQ(ReadFile("MERVO_override/scripts/probe.api"),
            std::string(kHead) + "COUNT             = 3\r\nLINE_00           = \"MESSAGE SET_TITLE 'Grade Check'\"\r\n"
                                 "LINE_01           = \"MESSAGE ADD_COMBO_FIELD Grade, A, B\"\r\n"
                                 "LINE_02           = \"MESSAGE DISPLAY\"\r\n");
  fields = GetScriptEditorWindow().Fields();
  ASSERT_NE(FindField(fields, "run_message"), nullptr);
  // rfind with position 0 only matches at the start, so this checks that the message begins with
  // the sentence.
  EXPECT_EQ(FindField(fields, "run_message")->value.rfind("The script ran to its end.", 0), 0u)
      << FindField(fields, "run_message")->value;
  EXPECT_NE(ReadFile(kScriptDebugLog).find("Displaying MessageBox"), std::string::npos);
  // The run button is enabled again after the run.
  EXPECT_TRUE(FindField(fields, "run")->enabled);
  EXPECT_EQ(FindField(fields, "lines")->value, "2") << "back to the chosen line";
}

}  // namespace
