/*
 * Drives the imaging panel by command name and string arguments, and reads its state back as panel
 * fields. The model view, the script editor, forced drivers and the update view are checked
 * against the files under a temporary override folder. A scripted console records each box and
 * answers questions from a queue; PanelConsole can also run commands while a question is open.
 * SetUp writes two images, two models, one script and a few other files, then points shared state
 * and process-wide hooks at them. TearDown waits for background update runs before restoring those
 * hooks.
 */
#include "imaging/imaging_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "console/shell.h"
#include "imaging/forced_drivers.h"
#include "imaging/imaging_files.h"
#include "imaging/update_list.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/profile_hooks.h"
#include "support/panel_fields.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

using Args = std::map<std::string, std::string>;

// The box text the panel shows for a path outside the override folder.
constexpr const char* kOutside =
    "The File/Folder specified must be in the MervoOverride folder on your server in order to be used.";
constexpr const char* kNoSystem = "No System currently selected in Imaging window.";

// The model listed first, so the panel opens on it. Its script is prep and it has one driver.
const ModelFile kElite{"Win10Pro", "Windows 10", "UEFI_64", "prep", {"Y:\\WIM\\Drivers\\Intel\\2\\e1d.inf"}};
const std::vector<std::string> kPrepLines = {"EXECUTE       setup.exe /q", "RUN_ONCE      cleanup.cmd"};

// Runs `during_question` (once) while the next question is open, as an operator who goes on
// editing the panel before answering.
class PanelConsole : public ScriptedConsole {
 public:
  ::Answer Ask(const std::string& title, const std::string& text, Buttons buttons, ::Answer safe_default) override {
    // The hook is moved out and cleared before it runs. A command it runs that asks a question
    // therefore does not run it again.
    std::function<void()> during = std::move(during_question);
    during_question = nullptr;
    if (during) during();
    return ScriptedConsole::Ask(title, text, buttons, safe_default);
  }
  std::function<void()> during_question;
};

class ImagingPanelTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    override_ = folder_ + "/MERVO_override/";
    WriteFile("MERVO_override/WIM/Images/Win10Pro.WIM", "image");
    WriteFile("MERVO_override/WIM/Images/Win7.wim", "image");
    WriteFile("MERVO_override/WIM/Models/EliteBook 840.txt", FormatModelFile(kElite));
    WriteFile("MERVO_override/WIM/Models/ProBook 650.txt", FormatModelFile({"Win7", "Windows 7", "BIOS_64", "None", {}}));
    WriteFile("MERVO_override/WIM/Scripts/prep.scr", FormatScriptFile(kPrepLines));
    WriteFile("MERVO_override/WIM/Apps/setup.exe", "program");
    WriteFile("MERVO_override/WIM/Drivers/Intel/3/e1r.inf", "inf");
    WriteFile("outside/tool.exe", "program");
    // The panel takes the override folder from shared state, which TearDown clears.
    State().override_folder = override_;
    published_ = 0;
    // Counts only publications of the image-scripts list, which script saves trigger when the
    // number of scripts changed.
    GetProfileHooks().publish_option_list = [this](OptionList kind) {
      if (kind == OptionList::kImageScripts) ++published_;
    };
    // Forced drivers sent by the driver panel go through AddImagingForcedDriver into the model
    // shown.
    SetForcedDriverHook(AddImagingForcedDriver);
  }
  void TearDown() override {
    // Update runs go on in the background; waiting keeps them from outliving the temporary folder.
    EXPECT_TRUE(WaitUntil([] { return !ImagingUpdatesRunning(); }));
    SetForcedDriverHook(nullptr);
    GetProfileHooks().publish_option_list = [](OptionList) {};
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  static std::string Run(const std::string& command, const Args& args = {}) {
    return RunImagingPanelCommand(command, args);
  }
  // A field not shown gives a default PanelField, so checks on hidden fields compare against its
  // defaults.
  static PanelField Field(const std::string& key) {
    const std::vector<PanelField> fields = ImagingPanelFields();
    const PanelField* f = FindField(fields, key);
    return f ? *f : PanelField{};
  }
  static std::vector<std::string> Column(const std::string& key) {
    std::vector<std::string> cells;
    for (const auto& row : Field(key).rows) cells.push_back(row.at(0));
    return cells;
  }
  // The chosen entry of a choice field, "" for none.
  static std::string Chosen(const std::string& key) {
    const PanelField f = Field(key);
    // value holds the chosen index as decimal text; a negative index gives "".
    const int at = std::stoi(f.value);
    return at < 0 ? "" : f.choices.at(at);
  }
  // Every file below the override folder with its bytes.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    List("MERVO_override", files);
    return files;
  }
  // Keys are relative paths with "/". Two maps are equal only when the same files exist with the
  // same bytes.
  void List(const std::string& folder, std::map<std::string, std::string>& files) {
    for (const std::string& name : fs::ListSorted(folder)) {
      const std::string path = folder + "/" + name;
      if (fs::IsDirectory(path)) {
        List(path, files);
      } else {
        files[path] = ReadFile(path);
      }
    }
  }
  std::optional<ModelFile> Model(const std::string& name) { return LoadModelFile(override_, name); }
  ScriptedConsole::Box LastBox() {
    const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
    // Gives an empty Box when none was shown, so title and text compare as empty.
    return boxes.empty() ? ScriptedConsole::Box{} : boxes.back();
  }

  PanelConsole console_;
  std::string override_;
  int published_ = 0;
};

TEST_F(ImagingPanelTest, OpensInTheModelViewOnTheFirstModelAndScriptWithEveryTip) {
  EXPECT_FALSE(Field("WINDOWS_CONFIG").enabled) << "the model view is shown";
  EXPECT_TRUE(Field("WINDOWS_UPDATES").enabled);
  EXPECT_EQ(Column("MODELS"), (std::vector<std::string>{"EliteBook 840", "ProBook 650"}));
  // Row 0 of MODELS is chosen, and MODEL holds its name for editing.
  EXPECT_EQ(Field("MODELS").value, "0");
  EXPECT_EQ(Field("MODEL").value, "EliteBook 840");
  // Images are listed without their extension, whichever case it is written in.
  EXPECT_EQ(Field("IMAGE").choices, (std::vector<std::string>{"Win10Pro", "Win7"}));
  EXPECT_EQ(Chosen("IMAGE"), "Win10Pro");
  EXPECT_EQ(Chosen("OS"), "Windows 10");
  EXPECT_EQ(Chosen("BIOS"), "UEFI_64");
  // "None" comes first, ahead of the script names.
  EXPECT_EQ(Field("MODEL_SCRIPT").choices, (std::vector<std::string>{"None", "prep"}));
  EXPECT_EQ(Chosen("MODEL_SCRIPT"), "prep");
  EXPECT_EQ(Field("DRIVERS").columns, std::vector<std::string>{"Manual Driver Installation"});
  EXPECT_EQ(Column("DRIVERS"), kElite.drivers);
  EXPECT_EQ(Chosen("SCRIPT_NAME"), "prep");
  EXPECT_EQ(Column("LINES"), kPrepLines);
  // With no line chosen, the command starts at COPY_FILE, whose destination is labelled Dest.
  // LOCATION shows only for NEW_SHORTCUT, and UPDATE_LIST only in the update view.
  EXPECT_EQ(Chosen("COMMAND"), "COPY_FILE");
  EXPECT_EQ(Field("DEST").label, "Dest");
  EXPECT_EQ(FindField(ImagingPanelFields(), "LOCATION"), nullptr);
  EXPECT_EQ(FindField(ImagingPanelFields(), "UPDATE_LIST"), nullptr);

  const std::map<std::string, std::string> tips = {
      {"WINDOWS_CONFIG", "Allows for configuration of model files for specific imaging behavior."},
      {"WINDOWS_UPDATES", "Provides the ability to download Windows Updates for scripted post-imaging installation."},
      {"MODELS", "Contains list of all Image Configuration Files by Model."},
      {"MODEL_ADD", "Adds a new model into the configuration file list."},
      {"MODEL_UPDATE", "Updates the selected model configuration file."},
      {"MODEL_DELETE", "Removes the selected model configuration file."},
      {"MODEL", "Edit field for model entry.  The model is used as the configuration filename."},
      {"IMAGE", "List of available image (WIM) files."},
      {"OS", "Description of the OS contained in the image (WIM) to be applied."},
      {"BIOS", "BIOS Type of the system identified by the model."},
      {"DRIVERS", "Contains a list of all additional drivers to apply to your image."},
      {"DRIVER_ADD", "Forces the selected driver to be Added from the Driver Database list after a query."},
      {"DRIVER_REMOVE", "Removes the selected driver from being installed.  It may be installed automatically anyway."},
      {"COMMAND", "List of available scripting commands."},
      {"SOURCE", "Edit field for the source path, filename or executable."},
      {"DEST", "Edit field for the destination path or filename for your copy."},
      {"LINES", "Contains a list of all lines in your imaging script."},
      {"LINE_ADD", "Adds a new script line or driver file depending on which tab you are on."},
      {"LINE_UPDATE", "Updates the contents of the selected script line."},
      {"LINE_DELETE", "Removes the selected script line or driver depending on which tab you are on."},
      {"LINE_UP", "Moves the selected entry up one line in the script."},
      {"LINE_DOWN", "Moves the selected entry down one line in the script."},
  };
  for (const auto& [key, tip] : tips) EXPECT_EQ(Field(key).tooltip, tip) << key;
  const std::map<std::string, std::string> labels = {{"MODEL", "Model"},       {"IMAGE", "Image"},
                                                     {"OS", "OS"},             {"BIOS", "BIOS"},
                                                     {"MODEL_SCRIPT", "Script"}, {"DRIVERS", "Driver List"},
                                                     {"SCRIPT_NAME", "Script Name"}, {"COMMAND", "Command"},
                                                     {"SOURCE", "Source"},     {"LINES", "Script"}};
  for (const auto& [key, label] : labels) EXPECT_EQ(Field(key).label, label) << key;
}

// A case with answer_yes queues Yes for the question asked before the refusal, so it shows two
// boxes rather than one.
struct Refusal {
  const char* what;
  std::string command;
  Args args;
  bool answer_yes;  // the question before the refusal is answered Yes
  std::string title;
  std::string text;  // the box's whole text, or (after a "~") a piece of it
};

TEST_F(ImagingPanelTest, RefusedCommandsShowTheirBoxAndChangeNoFile) {
  // The client-side form of this path is 71 characters, past the limit of 63.
  const std::string long_inf = "WIM/Drivers/Realtek/14/RTWlanE_WindowsDriver/Win10X64/netrtwlane.inf";
  WriteFile("MERVO_override/" + long_inf, "inf");
  const std::string quoted = "cmd /c \"C:\\Program Files\\x\\setup.exe\" /s";
  const std::vector<Refusal> refusals = {
      {"empty model", "model_add", {{"model", ""}}, false, "No Model Number Entered",
       "You must type in a Model Number in order to add it to the list!"},
      {"listed model", "model_add", {{"model", "ProBook 650"}}, false, "Duplicate Models Not Allowed",
       "The model you entered is already in the list!"},
      {"listed model in another case", "model_add", {{"model", "probook 650"}}, false, "Duplicate Models Not Allowed",
       "The model you entered is already in the list!"},
      {"separator in a model name", "model_add", {{"model", "ProBook 640/650 G1"}}, false, "Invalid Model Name",
       "~ProBook 640/650 G1"},
      {"rename onto a listed model", "model_update", {{"model", "ProBook 650"}}, true, "Duplicate Models Not Allowed",
       "The model you entered is already in the list!"},
      {"rename to a bad name", "model_update", {{"model", "Elite|Book"}}, true, "Invalid Model Name", "~Elite|Book"},
      {"driver outside the override folder", "driver_add", {{"path", "outside/tool.exe"}}, false,
       "File/Folder Outside of Scope", kOutside},
      {"driver over 63 characters", "driver_add", {{"path", "MERVO_override/" + long_inf}}, false, "Invalid Entry",
       "~Win10X64\\netrtwlane.inf"},
      {"no source", "line_add", {{"command", "EXECUTE"}, {"source", ""}}, false, "No Source Entered",
       "You must type a source to copy, execute or create a shortcut for!"},
      {"copy source outside", "line_add", {{"command", "COPY_FILE"}, {"source", "outside/tool.exe"}, {"dest", "C:\\"}},
       false, "File/Folder Outside of Scope", kOutside},
      {"no destination", "line_add", {{"command", "COPY_FOLDER"}, {"source", "Y:\\WIM\\Apps"}, {"dest", ""}}, false,
       "No Destination Entered", "You must type a destination to copy to!"},
      {"no shortcut name", "line_add", {{"command", "NEW_SHORTCUT"}, {"source", "C:\\Windows\\notepad.exe"}, {"dest", ""}},
       false, "No Name Entered",
       "You must enter a name for the shortcut!\r\n\r\nEX: Source : C:\\Windows\\notepad.exe   NAME: Notepad"},
      {"double quote in a line", "line_add", {{"command", "EXECUTE"}, {"source", quoted}}, false, "Invalid Entry",
       "~" + quoted},
      {"update without a line", "line_update", {{"command", "EXECUTE"}, {"source", "x.exe"}, {"index", "-1"}}, false,
       "No Line Selected", "No Script Line Selected!  Nothing to update."},
      {"script name with a separator", "script_save", {{"name", "a/b"}}, false, "Invalid Script Name", "~a/b"},
      {"script name not ending in .scr", "script_save", {{"name", "x.scr.bak"}}, false, "Invalid Script Name",
       "~x.scr.bak"},
  };
  // Taken once, so every case must leave the files as they were.
  const std::map<std::string, std::string> before = Files();
  for (const Refusal& r : refusals) {
    if (r.answer_yes) console_.Answer(Answer::kYes);
    const size_t boxes = console_.Boxes().size();
    const std::string error = Run(r.command, r.args);
    const ScriptedConsole::Box box = LastBox();
    // A Yes case shows the question and then the refusal.
    EXPECT_EQ(console_.Boxes().size(), boxes + (r.answer_yes ? 2 : 1)) << r.what;
    EXPECT_EQ(box.title, r.title) << r.what;
    if (r.text[0] == '~') {
      EXPECT_NE(box.text.find(r.text.substr(1)), std::string::npos) << r.what << ": the operator's text as typed";
    } else {
      EXPECT_EQ(box.text, r.text) << r.what;
    }
    // The command returns the refusal box's text as its result.
    EXPECT_EQ(error, box.text) << r.what;
    EXPECT_EQ(Files(), before) << r.what;
    // Back to the model as it is stored.
    EXPECT_EQ(Run("model_select", {{"model", "EliteBook 840"}}), "");
  }
}

TEST_F(ImagingPanelTest, AddRenameAndDeleteWriteTheModelFiles) {
  // Only the given values are passed; the driver comes from the model shown, as COUNT 1 in the
  // written file shows.
  ASSERT_EQ(Run("model_add", {{"model", "ProBook 450"}, {"image", "Win7"}, {"os", "Windows 7"}, {"bios", "BIOS_64"},
                              {"script", "None"}}),
            "");
  EXPECT_EQ(ReadFile("MERVO_override/WIM/Models/ProBook 450.txt"),
            "[IMAGE]\r\nWIM   = \"Win7.WIM\" \r\nDESCR = \"Windows 7\" \r\nBIOS  = \"BIOS_64\" \r\n\r\n"
            "SCRIPT = \"None\" \r\n\r\n[DRIVERS]\r\nCOUNT   = 1\r\nDRIVER00  = \"Y:\\WIM\\Drivers\\Intel\\2\\e1d.inf\" \r\n");
  EXPECT_EQ(Column("MODELS"), (std::vector<std::string>{"EliteBook 840", "ProBook 450", "ProBook 650"}));
  // The list is sorted again and the new model is chosen, now at row 1.
  EXPECT_EQ(Field("MODELS").value, "1");

  // A changed name asks first; No changes nothing.
  console_.Answer(Answer::kNo);
  const std::map<std::string, std::string> before = Files();
  EXPECT_EQ(Run("model_update", {{"model", "ProBook 450 G2"}}), "");
  EXPECT_EQ(LastBox().title, "Model Name Changed");
  EXPECT_EQ(LastBox().text,
            "You have changed the model name of the selected model.  Do you want to apply this change?  This will "
            "delete the old model file and save a new file under the current model name.");
  EXPECT_TRUE(LastBox().question);
  // Answering No writes, renames and deletes nothing.
  EXPECT_EQ(Files(), before);

  // The values are taken as the panel shows them once the question is answered.
  console_.Answer(Answer::kYes);
  // Index 3 of the OS choices reads back below as "Windows 10", in place of "Windows 7".
  console_.during_question = [] { EXPECT_EQ(Run("set", {{"key", "OS"}, {"value", "3"}}), ""); };
  EXPECT_EQ(Run("model_update", {{"model", "ProBook 450 G2"}, {"bios", "UEFI_64"}}), "");
  // The rename deletes the file under the old name.
  EXPECT_FALSE(fs::Exists("MERVO_override/WIM/Models/ProBook 450.txt"));
  ASSERT_TRUE(Model("ProBook 450 G2"));
  EXPECT_EQ(Model("ProBook 450 G2")->bios, "UEFI_64");
  EXPECT_EQ(Model("ProBook 450 G2")->os, "Windows 10");
  // The new name must be on the chosen row, whichever of rows 0 and 1 that is.
  EXPECT_EQ(Column("MODELS")[Field("MODELS").value == "1" ? 1 : 0], "ProBook 450 G2");

  // A name the file system refuses: the old file and name stay.
  ASSERT_TRUE(fs::CreateDirectories("MERVO_override/WIM/Models/Blocked.txt"));
  console_.Answer(Answer::kYes);
  // A folder named Blocked.txt makes the write fail. The refusal is titled "Model Not Saved", and
  // the command returns its text.
  const std::string refusal = Run("model_update", {{"model", "Blocked"}});
  EXPECT_EQ(refusal, LastBox().text);
  EXPECT_EQ(LastBox().title, "Model Not Saved");
  EXPECT_TRUE(Model("ProBook 450 G2"));
  EXPECT_EQ(Column("MODELS")[std::stoi(Field("MODELS").value)], "ProBook 450 G2");

  // Only the case changes: the same file, renamed.
  console_.Answer(Answer::kYes);
  EXPECT_EQ(Run("model_update", {{"model", "PROBOOK 450 G2"}}), "");
  // Exactly one file holds the new spelling, with none left under the old one. Blocked.txt is the
  // folder made above.
  EXPECT_TRUE(fs::ListSorted("MERVO_override/WIM/Models") ==
              (std::vector<std::string>{"Blocked.txt", "EliteBook 840.txt", "PROBOOK 450 G2.txt", "ProBook 650.txt"}));
  EXPECT_EQ(Model("PROBOOK 450 G2")->bios, "UEFI_64");

  // Delete asks under the file's path; No keeps it, Yes deletes it.
  console_.Answer(Answer::kNo);
  EXPECT_EQ(Run("model_delete"), "");
  // The question's title is the model file's path, joined with backslashes onto override_.
  EXPECT_EQ(LastBox().title, override_ + "WIM\\Models\\PROBOOK 450 G2.txt");
  EXPECT_EQ(LastBox().text, "Are you sure you want to permanently delete this model file?");
  EXPECT_TRUE(Model("PROBOOK 450 G2"));
  console_.Answer(Answer::kYes);
  EXPECT_EQ(Run("model_delete"), "");
  EXPECT_FALSE(Model("PROBOOK 450 G2"));
  EXPECT_EQ(Column("MODELS"), (std::vector<std::string>{"EliteBook 840", "ProBook 650"}));
  // After the delete no model is chosen.
  EXPECT_EQ(Field("MODELS").value, "-1");
}

TEST_F(ImagingPanelTest, ForcedDriversFromTheDriverPanelAndTheServerLandInTheModel) {
  // The driver panel's INF path is stored as it gives it; a file chosen on the server in its
  // client-side form.
  EXPECT_FALSE(AddForcedDriver("WIM\\Drivers\\Realtek\\3\\oem12.inf"));
  EXPECT_EQ(Run("driver_add", {{"path", override_ + "WIM/Drivers/Intel/3/e1r.inf"}}), "");
  const std::vector<std::string> drivers = {kElite.drivers[0], "WIM\\Drivers\\Realtek\\3\\oem12.inf",
                                            "Y:\\WIM\\Drivers\\Intel\\3\\e1r.inf"};
  EXPECT_EQ(Column("DRIVERS"), drivers);
  EXPECT_EQ(Model("EliteBook 840")->drivers, drivers);

  // Removing a driver rewrites the model file straight away.
  EXPECT_EQ(Run("driver_remove", {{"index", "0"}}), "");
  EXPECT_EQ(Model("EliteBook 840")->drivers, std::vector<std::string>(drivers.begin() + 1, drivers.end()));
  EXPECT_EQ(Column("DRIVERS"), Model("EliteBook 840")->drivers);

  // Paths the model file can not hold are refused under their own title, and no box is shown
  // here (the driver panel shows it).
  const std::map<std::string, std::string> stored = Files();
  const size_t boxes = console_.Boxes().size();
  for (const std::string path : {"WIM\\Drivers\\Realtek\\14\\RTWlanE_WindowsDriver\\Win10X64\\netrtwlane.inf",
                                 "WIM\\Drivers\\\"odd\"\\a.inf"}) {
    std::optional<ImagingBox> box = AddForcedDriver(path);
    ASSERT_TRUE(box) << path;
    EXPECT_EQ(box->title, "Invalid Entry");
    EXPECT_NE(box->text.find(path), std::string::npos) << box->text;
  }
  EXPECT_EQ(console_.Boxes().size(), boxes);
  EXPECT_EQ(Files(), stored);

  // No model chosen: refused, nothing written.
  EXPECT_EQ(Run("model_select", {{"model", ""}}), "");
  const std::map<std::string, std::string> before = Files();
  std::optional<ImagingBox> box = AddForcedDriver("WIM\\Drivers\\Realtek\\3\\oem12.inf");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "Selection Error");
  EXPECT_EQ(box->text, kNoSystem);
  // driver_add returns the same text and also shows it as a box, unlike AddForcedDriver.
  EXPECT_EQ(Run("driver_add", {{"path", override_ + "WIM/Drivers/Intel/3/e1r.inf"}}), kNoSystem);
  EXPECT_EQ(LastBox().title, "Selection Error");
  EXPECT_EQ(Files(), before);
}

TEST_F(ImagingPanelTest, ScriptLinesAreBuiltReadBackMovedAndWrittenAtOnce) {
  // The command decides what the destination is called and whether a location is asked.
  const std::vector<std::pair<std::string, std::string>> shapes = {
      {"COPY_FILE", "Dest"}, {"COPY_FOLDER", "Dest"}, {"EXECUTE", ""}, {"RUN_ONCE", ""}, {"NEW_SHORTCUT", "Name"}};
  // Command indexes follow the order listed, from 0 for COPY_FILE to 4 for NEW_SHORTCUT.
  for (size_t i = 0; i < shapes.size(); ++i) {
    ASSERT_EQ(Run("set", {{"key", "COMMAND"}, {"value", std::to_string(i)}}), "");
    EXPECT_EQ(Field("DEST").label, shapes[i].second) << shapes[i].first;
    EXPECT_EQ(FindField(ImagingPanelFields(), "LOCATION") != nullptr, shapes[i].first == "NEW_SHORTCUT");
  }

  const std::string copy = "COPY_FILE     Y:\\WIM\\Apps\\setup.exe  TO  C:\\Apps";
  // Each line_add appends to the chosen script prep and saves it at once; the source is stored in
  // its client-side form.
  ASSERT_EQ(Run("line_add", {{"command", "COPY_FILE"}, {"source", override_ + "WIM/Apps/setup.exe"}, {"dest", "C:\\Apps"}}),
            "");
  ASSERT_EQ(Run("line_add", {{"command", "NEW_SHORTCUT"}, {"source", "C:\\Windows\\notepad.exe"}, {"dest", "Notepad"},
                             {"location", "Start Menu"}}),
            "");
  const std::string shortcut = "NEW_SHORTCUT  C:\\Windows\\notepad.exe  NAME: Notepad  LOCATION: Start Menu";
  std::vector<std::string> lines = {kPrepLines[0], kPrepLines[1], copy, shortcut};
  EXPECT_EQ(Column("LINES"), lines);
  EXPECT_EQ(LoadScriptFile(override_, "prep"), lines);

  // A chosen line fills the fields back.
  ASSERT_EQ(Run("line_select", {{"index", "2"}}), "");
  EXPECT_EQ(Chosen("COMMAND"), "COPY_FILE");
  EXPECT_EQ(Field("SOURCE").value, "Y:\\WIM\\Apps\\setup.exe");
  EXPECT_EQ(Field("DEST").value, "C:\\Apps");
  // Only dest is given; the command and source come from the fields the chosen line filled.
  ASSERT_EQ(Run("line_update", {{"dest", "D:\\Apps"}}), "");
  lines[2] = "COPY_FILE     Y:\\WIM\\Apps\\setup.exe  TO  D:\\Apps";
  EXPECT_EQ(LoadScriptFile(override_, "prep"), lines);

  // Moves keep the line chosen; up stops at the first, down at the last.
  ASSERT_EQ(Run("line_up", {{"index", "1"}}), "");
  // The line moved from 1 to 0 stays chosen, so LINE_UP turns off at the top.
  EXPECT_EQ(Field("LINES").value, "0");
  EXPECT_FALSE(Field("LINE_UP").enabled);
  EXPECT_TRUE(Field("LINE_DOWN").enabled);
  std::swap(lines[0], lines[1]);
  EXPECT_EQ(LoadScriptFile(override_, "prep"), lines);
  ASSERT_EQ(Run("line_down", {{"index", "2"}}), "");
  // The line moved from 2 to 3, the last of four, so LINE_DOWN turns off.
  EXPECT_EQ(Field("LINES").value, "3");
  EXPECT_FALSE(Field("LINE_DOWN").enabled);
  std::swap(lines[2], lines[3]);
  EXPECT_EQ(LoadScriptFile(override_, "prep"), lines);
  ASSERT_EQ(Run("line_delete", {{"index", "0"}}), "");
  lines.erase(lines.begin());
  EXPECT_EQ(LoadScriptFile(override_, "prep"), lines);
  EXPECT_EQ(Column("LINES"), lines);

  // Saving under a new name: ".scr" added unless the name holds it; the option list is
  // published when the number of scripts changed.
  const std::vector<std::pair<std::string, std::string>> saves = {
      {"final", "final.scr"}, {"build.SCR", "build.SCR"}, {"final", "final.scr"}};
  for (const auto& [name, file] : saves) {
    ASSERT_EQ(Run("script_save", {{"name", name}}), "") << name;
    EXPECT_EQ(ReadFile("MERVO_override/WIM/Scripts/" + file), fs::ToCrLf(FormatScriptFile(lines))) << name;
  }
  // "build.SCR" already ends in ".scr" ignoring case, so no second extension is added.
  EXPECT_FALSE(fs::Exists("MERVO_override/WIM/Scripts/build.SCR.scr"));
  EXPECT_EQ(published_, 2) << "the third save rewrote a listed script";
  // Script choices are the names without extension, sorted, and the script saved last becomes the
  // chosen one.
  EXPECT_EQ(Field("SCRIPT_NAME").choices, (std::vector<std::string>{"build", "final", "prep"}));
  EXPECT_EQ(Chosen("SCRIPT_NAME"), "final");
  EXPECT_EQ(Field("MODEL_SCRIPT").choices, (std::vector<std::string>{"None", "build", "final", "prep"}));

  // Later edits go to the script saved last.
  ASSERT_EQ(Run("line_add", {{"command", "EXECUTE"}, {"source", "done.cmd"}}), "");
  lines.push_back("EXECUTE       done.cmd");
  EXPECT_EQ(LoadScriptFile(override_, "final"), lines);

  // A save that can not be written says so; the chosen script stays and keeps taking edits.
  ASSERT_TRUE(fs::CreateDirectories("MERVO_override/WIM/Scripts/blocked.scr"));
  const std::string refusal = Run("script_save", {{"name", "blocked"}});
  EXPECT_EQ(refusal, LastBox().text);
  EXPECT_EQ(LastBox().title, "Script Not Saved");
  EXPECT_EQ(Chosen("SCRIPT_NAME"), "final");
  ASSERT_EQ(Run("line_delete", {{"index", "0"}}), "");
  lines.erase(lines.begin());
  EXPECT_EQ(LoadScriptFile(override_, "final"), lines);
  // The failed save published nothing.
  EXPECT_EQ(published_, 2);
}

// A line written by hand whose first word is no command: the command choice stays as it was.
TEST_F(ImagingPanelTest, AHandWrittenLineWithoutACommandKeepsTheChosenCommand) {
  // REBOOT is not one of the commands, yet the text after it still fills SOURCE.
  WriteFile("MERVO_override/WIM/Scripts/hand.scr", FormatScriptFile({"REBOOT        now", "RUN_ONCE      x.cmd"}));
  // Re-reads the folders so that hand.scr is listed.
  RefreshImagingPanel();
  ASSERT_EQ(Run("script_select", {{"script", "hand"}}), "");
  ASSERT_EQ(Run("set", {{"key", "COMMAND"}, {"value", "4"}}), "");  // NEW_SHORTCUT
  ASSERT_EQ(Run("line_select", {{"index", "0"}}), "");
  EXPECT_EQ(Chosen("COMMAND"), "NEW_SHORTCUT");
  EXPECT_EQ(Field("SOURCE").value, "now");
  // A line with a known command sets the choice to it.
  ASSERT_EQ(Run("line_select", {{"index", "1"}}), "");
  EXPECT_EQ(Chosen("COMMAND"), "RUN_ONCE");
  EXPECT_EQ(Field("SOURCE").value, "x.cmd");
}

TEST_F(ImagingPanelTest, TheUpdateViewShowsTheCategoriesOfTheChosenList) {
  // Categories are matched by id, and each p counts toward its category. kb3.msu already sits in
  // the Win10 folder beside the list.
  WriteFile("MERVO_override/WIM/Updates/Win10.ul",
            "<list><categories><c id=\"1\">Critical Updates</c><c id=\"2\">Drivers</c>"
            "<c id=\"3\">Security Updates</c></categories>"
            "<p category=\"3\"><url>http://127.0.0.1/kb1.msu</url></p>"
            "<p category=\"1\"><url>http://127.0.0.1/kb2.msu</url></p>"
            "<p category=\"3\"><url>http://127.0.0.1/kb3.msu</url></p></list>");
  WriteFile("MERVO_override/WIM/Updates/Win10/kb3.msu", "package");
  RefreshImagingPanel();
  ASSERT_EQ(Run("windows_updates"), "");
  EXPECT_EQ(FindField(ImagingPanelFields(), "MODELS"), nullptr) << "the model controls are hidden";
  EXPECT_FALSE(Field("WINDOWS_UPDATES").enabled);
  EXPECT_EQ(Field("UPDATE_LIST").label, "Operating System");
  EXPECT_EQ(Field("UPDATE_LIST").tooltip, "");
  EXPECT_EQ(Field("CATEGORIES").tooltip, "Contains a list of all additional drivers to apply to your image.");
  // Without a chosen list, updates_run returns this message.
  EXPECT_EQ(Run("updates_run"), "Choose an update list (Operating System) first");

  ASSERT_EQ(Run("updates_select", {{"list", "Win10"}}), "");
  const PanelField categories = Field("CATEGORIES");
  EXPECT_TRUE(categories.fixed);
  EXPECT_EQ(categories.columns,
            std::vector<std::string>{"Update Category                              Update Count         Downloaded          "});
  // Worked: category 3 has kb1 and kb3, so its count is 2, and only kb3.msu is on disk, so 1 is
  // downloaded. Category 1 has kb2 and none on disk. Drivers has no packages.
  EXPECT_EQ(Column("CATEGORIES"), (std::vector<std::string>{
                                      "Critical Updates                 1                0",
                                      "Drivers                          0                0",
                                      "Security Updates                 2                1",
                                  }));
  ASSERT_EQ(Run("windows_config"), "");
  // Switching back shows the model view in the state it was left.
  EXPECT_EQ(Field("MODEL").value, "EliteBook 840") << "the model view is as it was";
}

TEST_F(ImagingPanelTest, ADownloadThatCanNotStartSaysSo) {
  WriteFile("MERVO_override/WIM/Updates/Blocked.ul",
            "<categories><c id=\"1\">Drivers</c></categories><p category=\"1\"><url>http://127.0.0.1:9/a.cab</url></p>");
  // A file sits where the Blocked download folder would be made.
  WriteFile("MERVO_override/WIM/Updates/Blocked", "a file where the download folder belongs");
  RefreshImagingPanel();
  ASSERT_EQ(Run("windows_updates"), "");
  ASSERT_EQ(Run("updates_select", {{"list", "Blocked"}}), "");
  // updates_run returns "" at once; the failure shows in STATUS after the background run ends.
  ASSERT_EQ(Run("updates_run"), "");
  ASSERT_TRUE(WaitUntil([] { return !ImagingUpdatesRunning(); }));
  EXPECT_EQ(Field("STATUS").value,
            "The update list Blocked could not be read or its download folder made: nothing was downloaded");
}

// Choosing the panel reads the folders again; the operator's choices and edits stay.
TEST_F(ImagingPanelTest, ChoosingThePanelReadsTheFilesAgainAndKeepsTheEdits) {
  ASSERT_EQ(Run("model_select", {{"model", "ProBook 650"}}), "");
  // An unsaved edit of the model name.
  ASSERT_EQ(Run("set", {{"key", "MODEL"}, {"value", "ProBook 650 G2"}}), "");
  WriteFile("MERVO_override/WIM/Images/Win11.WIM", "image");
  WriteFile("MERVO_override/WIM/Models/Alpha 1.txt", FormatModelFile(kElite));
  // Files added on disk do not show until the panel is chosen again.
  EXPECT_EQ(Field("IMAGE").choices, (std::vector<std::string>{"Win10Pro", "Win7"}));

  ASSERT_TRUE(GetShell().SelectPanel(10124));
  EXPECT_EQ(Field("IMAGE").choices, (std::vector<std::string>{"Win10Pro", "Win11", "Win7"}));
  EXPECT_EQ(Column("MODELS"), (std::vector<std::string>{"Alpha 1", "EliteBook 840", "ProBook 650"}));
  // The chosen model stays chosen, moved to row 2 because "Alpha 1" sorts first.
  EXPECT_EQ(Field("MODELS").value, "2");
  EXPECT_EQ(Field("MODEL").value, "ProBook 650 G2");
  // The edited name and the chosen model's image are kept.
  EXPECT_EQ(Chosen("IMAGE"), "Win7");
}

TEST_F(ImagingPanelTest, WithoutAnOverrideFolderNothingIsListedOrSaved) {
  State().override_folder.clear();
  // A notice field stands in for the panel's contents.
  EXPECT_EQ(Field("NO_OVERRIDE").kind, FieldKind::kNotice);
  EXPECT_TRUE(Column("MODELS").empty());
  EXPECT_TRUE(Field("IMAGE").choices.empty());
  const std::map<std::string, std::string> before = Files();
  const std::string refusal = Run("model_add", {{"model", "ProBook 450"}});
  EXPECT_EQ(refusal, LastBox().text);
  EXPECT_EQ(LastBox().title, "No Override Folder");
  // script_save is refused with the same text.
  EXPECT_EQ(Run("script_save", {{"name", "prep2"}}), refusal);
  EXPECT_EQ(Files(), before);
  // No script was saved, so nothing was published.
  EXPECT_EQ(published_, 0);
}

}  // namespace
