// The files of the Imaging panel: model and script files byte for byte, script lines, the
// client-side path rule, the refusal boxes and the listings of the "WIM" folders.
#include "imaging/imaging_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// A model file as the clients read it: CR LF, the keys aligned as they always were.
const char kModelBytes[] =
    "[IMAGE]\r\n"
    "WIM   = \"Win10Pro.WIM\" \r\n"
    "DESCR = \"Windows 10\" \r\n"
    "BIOS  = \"UEFI_64\" \r\n"
    "\r\n"
    "SCRIPT = \"prep\" \r\n"
    "\r\n"
    "[DRIVERS]\r\n"
    "COUNT   = 2\r\n"
    "DRIVER00  = \"Y:\\WIM\\Drivers\\Intel\\1\\e1d.inf\" \r\n"
    "DRIVER01  = \"Y:\\WIM\\Drivers\\Realtek\\2\\rt640x64.inf\" \r\n";

// The bytes SaveScriptFile writes: CR LF ends, LINES giving the count, LINEnn keys numbered from
// 00 in two digits, each value quoted and followed by a blank.
const char kScriptBytes[] =
    "[SCRIPT]\r\n"
    "LINES   = 2\r\n"
    "LINE00  = \"COPY_FILE     Y:\\WIM\\Apps\\setup.exe  TO  C:\\Temp\" \r\n"
    "LINE01  = \"EXECUTE       C:\\Temp\\setup.exe /s\" \r\n";

// override_ uses "\\" separators and a trailing one. The checks read the files back through
// relative "/" paths, so the functions accept that form. Relative paths lie inside the temporary
// folder.
class ImagingFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    override_ = folder_ + "\\MERVO_override\\";
    fs::CreateDirectories("MERVO_override");
  }
  std::string override_;
};

// The model whose saved bytes are kModelBytes. image is held without ".WIM".
ModelFile SampleModel() {
  ModelFile model;
  model.image = "Win10Pro";
  model.os = "Windows 10";
  model.bios = "UEFI_64";
  model.script = "prep";
  model.drivers = {"Y:\\WIM\\Drivers\\Intel\\1\\e1d.inf", "Y:\\WIM\\Drivers\\Realtek\\2\\rt640x64.inf"};
  return model;
}

// Compares the five fields a model file holds.
void ExpectSameModel(const ModelFile& read, const ModelFile& expected) {
  EXPECT_EQ(read.image, expected.image);
  EXPECT_EQ(read.os, expected.os);
  EXPECT_EQ(read.bios, expected.bios);
  EXPECT_EQ(read.script, expected.script);
  EXPECT_EQ(read.drivers, expected.drivers);
}

TEST_F(ImagingFilesTest, AModelFileIsWrittenInItsFormatAndReadBack) {
  ASSERT_TRUE(SaveModelFile(override_, "Latitude 5480", SampleModel()));
  // Saved under WIM/Models as the model name plus ".txt", byte for byte. This fixes the CR LF
  // ends, the key spacing and the blank after each closing quote.
  EXPECT_EQ(ReadFile("MERVO_override/WIM/Models/Latitude 5480.txt"), kModelBytes);
  std::optional<ModelFile> read = LoadModelFile(override_, "Latitude 5480");
  ASSERT_TRUE(read);
  ExpectSameModel(*read, SampleModel());
  // The image shows without its extension and goes back with ".WIM".
  EXPECT_EQ(read->image, "Win10Pro");
  // FormatModelFile ends lines with LF alone; the save turns them into CR LF.
  EXPECT_NE(FormatModelFile(*read).find("WIM   = \"Win10Pro.WIM\" \n"), std::string::npos);
  // No temporary file is left beside it.
  EXPECT_EQ(fs::ListSorted("MERVO_override/WIM/Models"), std::vector<std::string>{"Latitude 5480.txt"});
}

TEST_F(ImagingFilesTest, AModelFileWrittenByHandIsRead) {
  // LF line ends, a lower-case extension, an image name with dots, a value naming another key,
  // and a count larger than the drivers the file holds.
  const std::string text =
      "[IMAGE]\n"
      "WIM   = \"Win10.22H2.wim\" \n"
      "DESCR = \"Windows 10\" \n"
      "BIOS  = \"BIOS_64\" \n\n"
      "SCRIPT = \"None\" \n\n"
      "[DRIVERS]\n"
      "COUNT   = 5\n"
      "DRIVER00  = \"Y:\\WIM\\Drivers\\DRIVER01\\a.inf\" \n"
      "DRIVER01  = \"Y:\\WIM\\Drivers\\DESCR\\b.inf\" \n";
  // Keys are recognised where a line starts. DRIVER01 and DESCR inside a value are not taken as
  // keys. A COUNT of 5 with two drivers present yields those two.
  ModelFile read = ParseModelFile(text);
  // Only the last extension is cut, whatever its case: "Win10.22H2.wim" reads as "Win10.22H2".
  EXPECT_EQ(read.image, "Win10.22H2");
  EXPECT_EQ(read.os, "Windows 10");
  EXPECT_EQ(read.bios, "BIOS_64");
  EXPECT_EQ(read.script, "None");
  EXPECT_EQ(read.drivers,
            (std::vector<std::string>{"Y:\\WIM\\Drivers\\DRIVER01\\a.inf", "Y:\\WIM\\Drivers\\DESCR\\b.inf"}));

  // An image called DESCR is not taken for the DESCR key; missing keys stay empty.
  ModelFile odd = ParseModelFile("[IMAGE]\r\nWIM   = \"DESCR.WIM\" \r\n[DRIVERS]\r\nCOUNT   = 0\r\n");
  EXPECT_EQ(odd.image, "DESCR");
  EXPECT_EQ(odd.os, "");
  EXPECT_TRUE(odd.drivers.empty());
  // Each value is read at most 63 characters long, without the blank a cut may leave at its end.
  ModelFile longer = ParseModelFile("[IMAGE]\nDESCR = \"" + std::string(80, 'x') + "\" \n");
  EXPECT_EQ(longer.os, std::string(63, 'x'));
  ModelFile cut = ParseModelFile("[IMAGE]\nDESCR = \"" + std::string(62, 'x') + " y\" \n");
  // Worked: 62 x's, a blank and "y". The cut at 63 characters ends on the blank, which is dropped,
  // leaving 62 x's.
  EXPECT_EQ(cut.os, std::string(62, 'x'));

  // Values that name a section open none.
  ModelFile named = SampleModel();
  named.image = "[IMAGE]";
  named.os = "[DRIVERS]";
  // The round trip through FormatModelFile and ParseModelFile gives back all five fields.
  ExpectSameModel(ParseModelFile(FormatModelFile(named)), named);
}

TEST_F(ImagingFilesTest, AScriptFileIsWrittenInItsFormatAndReadBack) {
  const std::vector<std::string> lines = {"COPY_FILE     Y:\\WIM\\Apps\\setup.exe  TO  C:\\Temp",
                                          "EXECUTE       C:\\Temp\\setup.exe /s"};
  ASSERT_TRUE(SaveScriptFile(override_, "prep", lines));
  // Scripts go to WIM/Scripts with ".scr" added to the name.
  EXPECT_EQ(ReadFile("MERVO_override/WIM/Scripts/prep.scr"), kScriptBytes);
  EXPECT_EQ(LoadScriptFile(override_, "prep"), lines);
  // Parsing keeps the lines present when LINES says more, and "LINE01" inside a value stays text.
  EXPECT_EQ(ParseImagingScriptFile("[SCRIPT]\nLINES   = 3\nLINE00  = \"EXECUTE       LINE01.cmd\" \n"),
            std::vector<std::string>{"EXECUTE       LINE01.cmd"});
  // A missing file gives an empty optional, not empty content.
  EXPECT_FALSE(LoadScriptFile(override_, "missing"));
  EXPECT_FALSE(LoadModelFile(override_, "missing"));
}

TEST_F(ImagingFilesTest, NothingIsWrittenThatCouldNotBeReadBack) {
  ModelFile quoted = SampleModel();
  quoted.os = "Windows \"10\"";
  ModelFile long_driver = SampleModel();
  // This driver path is 71 characters, past the 63 a value is read back with.
  long_driver.drivers.push_back("Y:\\WIM\\Drivers\\Realtek\\14\\RTWlanE_WindowsDriver\\Win10X64\\netrtwlane.inf");
  const struct {
    const char* what;
    std::string model;
    ModelFile file;
  } cases[] = {
      {"quote", "M1", quoted},
      {"driver of 71 characters", "M2", long_driver},
      {"separator in the name", "ProBook 640/650 G1", SampleModel()},
      {"climbing name", "..\\..\\config\\HBServer", SampleModel()},
  };
  // WIM/Models and WIM/Scripts are checked absent at the end, so every refusal happens before any
  // folder is made.
  for (const auto& c : cases) EXPECT_FALSE(SaveModelFile(override_, c.model, c.file)) << c.what;
  // An empty override folder refuses the save.
  EXPECT_FALSE(SaveModelFile("", "M3", SampleModel()));
  // A double quote inside a line would end its quoted value, so the save is refused.
  EXPECT_FALSE(SaveScriptFile(override_, "prep", {"EXECUTE       cmd /c \"C:\\x\\setup.exe\""}));
  EXPECT_FALSE(SaveScriptFile(override_, "..\\prep", {"EXECUTE       a.exe"}));
  EXPECT_FALSE(fs::Exists("MERVO_override/WIM/Models"));
  EXPECT_FALSE(fs::Exists("MERVO_override/WIM/Scripts"));
}

// FormatScriptLine pads the command to 14 columns, as COPY_FILE plus five blanks. It joins the
// destination with "  TO  ", and a shortcut's name and location with "  NAME: " and "  LOCATION:
// ". EXECUTE and RUN_ONCE carry a source only. For NEW_SHORTCUT the name sits in dest.
TEST(ScriptLineTest, EachCommandFormatsAndReadsBackIntoItsFields) {
  const struct {
    ScriptLine fields;
    const char* line;
  } cases[] = {
      {{"COPY_FILE", "Y:\\WIM\\Apps\\setup.exe", "C:\\Temp", ""}, "COPY_FILE     Y:\\WIM\\Apps\\setup.exe  TO  C:\\Temp"},
      {{"COPY_FOLDER", "Y:\\WIM\\Apps\\Office", "C:\\Program Files\\Office", ""},
       "COPY_FOLDER   Y:\\WIM\\Apps\\Office  TO  C:\\Program Files\\Office"},
      {{"EXECUTE", "C:\\Temp\\setup.exe /s /norestart", "", ""}, "EXECUTE       C:\\Temp\\setup.exe /s /norestart"},
      {{"RUN_ONCE", "C:\\Windows\\System32\\sysprep\\sysprep.exe /oobe", "", ""},
       "RUN_ONCE      C:\\Windows\\System32\\sysprep\\sysprep.exe /oobe"},
      {{"NEW_SHORTCUT", "C:\\Windows\\notepad.exe", "Notepad", "Start Menu"},
       "NEW_SHORTCUT  C:\\Windows\\notepad.exe  NAME: Notepad  LOCATION: Start Menu"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatScriptLine(c.fields), c.line);
    ScriptLine read = ParseScriptLine(c.line);
    EXPECT_EQ(read.command, c.fields.command) << c.line;
    EXPECT_EQ(read.source, c.fields.source) << c.line;
    EXPECT_EQ(read.dest, c.fields.dest) << c.line;
    EXPECT_EQ(read.location, c.fields.location) << c.line;
  }
}

// Parsing splits at the TO, NAME: and LOCATION: markers and trims blanks around each field; a
// trailing backslash stays. It accepts single blanks after the command and leaves missing parts
// empty, the command too for an empty line.
TEST(ScriptLineTest, LinesWrittenByHandAreTrimmed) {
  ScriptLine copy = ParseScriptLine("COPY_FILE   Y:\\a.exe   TO   C:\\Temp\\ ");
  EXPECT_EQ(copy.source, "Y:\\a.exe");
  EXPECT_EQ(copy.dest, "C:\\Temp\\");
  ScriptLine no_dest = ParseScriptLine("COPY_FOLDER Y:\\WIM\\Apps");
  EXPECT_EQ(no_dest.source, "Y:\\WIM\\Apps");
  EXPECT_EQ(no_dest.dest, "");
  ScriptLine shortcut = ParseScriptLine("NEW_SHORTCUT C:\\x.exe  NAME: X Tool LOCATION: Desktop");
  EXPECT_EQ(shortcut.source, "C:\\x.exe");
  // With one blank before LOCATION:, the name is still cut there.
  EXPECT_EQ(shortcut.dest, "X Tool");
  EXPECT_EQ(shortcut.location, "Desktop");
  EXPECT_EQ(ParseScriptLine("").command, "");
  EXPECT_EQ(ParseScriptLine("EXECUTE").source, "");
}

TEST_F(ImagingFilesTest, OnlyPathsInsideTheOverrideFolderTakeTheClientDrive) {
  WriteFile("MERVO_override/WIM/Apps/setup.exe", "x");
  WriteFile("MERVO_override2/x", "x");
  WriteFile("outside.txt", "x");
  // Links inside the override folder that lead out of it. Both are refused below, so paths are
  // judged after links are resolved.
  ASSERT_EQ(::symlink("../outside.txt", "MERVO_override/link.txt"), 0);
  ASSERT_EQ(::symlink(folder_.c_str(), "MERVO_override/up"), 0);
  const struct {
    std::string path;
    std::optional<std::string> stored;
  } cases[] = {
      {folder_ + "/MERVO_override/WIM/Apps/setup.exe", "Y:\\WIM\\Apps\\setup.exe"},
      {"MERVO_override/WIM/Apps/setup.exe", "Y:\\WIM\\Apps\\setup.exe"},
      {folder_ + "\\MERVO_override\\WIM\\Apps", "Y:\\WIM\\Apps"},
      {"mervo_override/wim/apps/SETUP.EXE", "Y:\\WIM\\Apps\\setup.exe"},
      {"MERVO_override/WIM/New Folder/tool.exe", "Y:\\WIM\\New Folder\\tool.exe"},
      {"MERVO_override/./WIM//Apps/../Apps/setup.exe", "Y:\\WIM\\Apps\\setup.exe"},
      {override_, "Y:\\"},
      {"Y:\\WIM\\Apps\\setup.exe", "Y:\\WIM\\Apps\\setup.exe"},
      {"y:\\tools\\x.exe", "y:\\tools\\x.exe"},
      {"MERVO_override2/x", std::nullopt},
      {folder_ + "/MERVO_override2", std::nullopt},
      {"MERVO_override/WIM/../../outside.txt", std::nullopt},
      {"MERVO_override/link.txt", std::nullopt},
      {"MERVO_override/up/outside.txt", std::nullopt},
      {"outside.txt", std::nullopt},
      {"/etc/hosts", std::nullopt},
      {"C:\\Windows\\notepad.exe", std::nullopt},
      {"Y:/WIM/x.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ClientSidePath(override_, c.path), c.stored) << c.path;
  // An empty override folder maps nothing.
  EXPECT_EQ(ClientSidePath("", "MERVO_override/WIM/Apps/setup.exe"), std::nullopt);
}

// Existing folders are compared by their real names: a sibling whose name differs only in
// case is another folder. Only names that do not exist yet are matched ignoring case.
TEST_F(ImagingFilesTest, ASiblingFolderDifferingOnlyInCaseIsOutside) {
  // Made under its own name: a path to be made takes an existing name that matches ignoring case.
  ASSERT_EQ(::mkdir((folder_ + "/Mervo_Override").c_str(), 0755), 0);
  WriteFile("Mervo_Override/x", "x");
  WriteFile("MERVO_override/x", "x");
  ASSERT_TRUE(fs::Exists(folder_ + "/Mervo_Override/x"));
  const std::string sibling = folder_ + "/Mervo_Override/x";
  // Both folders exist, so names are compared as spelled: the path in Mervo_Override is outside
  // MERVO_override, and inside its own folder it maps to "Y:\\x".
  EXPECT_EQ(ClientSidePath(folder_ + "/MERVO_override", sibling), std::nullopt);
  EXPECT_EQ(ClientSidePath(folder_ + "/Mervo_Override", sibling), "Y:\\x");
  EXPECT_EQ(ClientSidePath(folder_ + "/MERVO_override", folder_ + "/MERVO_override/x"), "Y:\\x");
  // The override folder not made yet: its name matches ignoring case.
  EXPECT_EQ(ClientSidePath(folder_ + "/New_Override", folder_ + "/NEW_OVERRIDE/WIM/a.exe"), "Y:\\WIM\\a.exe");
}

TEST_F(ImagingFilesTest, AScriptIsSavedOnlyUnderANameListedAsAScript) {
  // ".scr" is added unless the name already ends in it, in any case; "x.scr.bak" gets nothing
  // added.
  EXPECT_EQ(ImagingScriptFileName("prep"), "prep.scr");
  EXPECT_EQ(ImagingScriptFileName("prep.SCR"), "prep.SCR");
  EXPECT_EQ(ImagingScriptFileName("x.scr.bak"), "x.scr.bak");
  EXPECT_EQ(ScriptNameRefusal("prep"), std::nullopt);
  EXPECT_EQ(ScriptNameRefusal("prep.SCR"), std::nullopt);
  // Names that do not end in ".scr", and names with a separator, colon, quote, ".." or a line
  // break, are refused. The box text quotes the name as given.
  for (const std::string name : {"x.scr.bak", "a/b", "a:b", "a\"b", "..\\up", "x.scr\n"}) {
    std::optional<ImagingBox> box = ScriptNameRefusal(name);
    ASSERT_TRUE(box) << name;
    EXPECT_EQ(box->title, "Invalid Script Name");
    EXPECT_NE(box->text.find("Script: " + name), std::string::npos) << box->text;
  }
  EXPECT_NE(ScriptNameRefusal("x.scr.bak")->text.find("\".scr\""), std::string::npos);

  const std::vector<std::string> lines = {"EXECUTE       C:\\Temp\\setup.exe /s"};
  // SaveScriptFileAs takes the name as the file name, so "build.SCR" is written as is.
  EXPECT_TRUE(SaveScriptFileAs(override_, "build.SCR", lines));
  EXPECT_EQ(ReadFile("MERVO_override/WIM/Scripts/build.SCR"), fs::ToCrLf(FormatScriptFile(lines)));
  EXPECT_FALSE(SaveScriptFileAs(override_, "x.scr.bak", lines));
  // A name that is only the extension is refused.
  EXPECT_FALSE(SaveScriptFileAs(override_, ".scr", lines));
  EXPECT_FALSE(SaveScriptFileAs(override_, "..\\x.scr", lines));
  // The line checks of every script save apply.
  EXPECT_FALSE(SaveScriptFileAs(override_, "quoted.scr", {"EXECUTE       \"x\""}));
  // Of all the SaveScriptFileAs calls above, only the one accepted wrote a file.
  EXPECT_EQ(fs::ListSorted("MERVO_override/WIM/Scripts"), std::vector<std::string>{"build.SCR"});
}

TEST(ImagingRefusalTest, BadNamesAndValuesGetABoxAndKeepTheirText) {
  EXPECT_EQ(ModelNameRefusal("Latitude 5480"), std::nullopt);
  EXPECT_EQ(ModelNameRefusal("HP EliteBook 840 G5 (i7)"), std::nullopt);
  std::optional<ImagingBox> empty = ModelNameRefusal("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->title, "No Model Number Entered");
  EXPECT_EQ(empty->text, "You must type in a Model Number in order to add it to the list!");
  // Each character reserved in file names refuses the name, and so does a line break; the box text
  // holds the name as typed.
  for (std::string name : {"ProBook 640/650 G1", "a\\b", "a<b", "a>b", "C:model", "a\"b", "a|b", "what?", "x*",
                           "two\nlines"}) {
    std::optional<ImagingBox> box = ModelNameRefusal(name);
    ASSERT_TRUE(box) << name;
    EXPECT_EQ(box->title, "Invalid Model Name");
    EXPECT_NE(box->text.find(name), std::string::npos) << box->text;
  }

  const std::string driver71 = "Y:\\WIM\\Drivers\\Realtek\\14\\RTWlanE_WindowsDriver\\Win10X64\\netrtwlane.inf";
  // capacity_applies switches the 63-character limit: 64 characters are refused with it and taken
  // without it. A quote or a tab is refused either way. An empty value passes.
  const struct {
    std::string value;
    bool capacity_applies;
    bool refused;
  } values[] = {
      {"Windows 10", true, false},
      {std::string(63, 'a'), true, false},
      {std::string(64, 'a'), true, true},
      {std::string(64, 'a'), false, false},
      {driver71, true, true},
      {"cmd /c \"C:\\Program Files\\x\\setup.exe\" /s", false, true},
      {"a\tb", false, true},
      {"", true, false},
  };
  for (const auto& v : values) {
    std::optional<ImagingBox> box = ImagingValueRefusal(v.value, v.capacity_applies);
    EXPECT_EQ(box.has_value(), v.refused) << v.value;
    if (!box) continue;
    EXPECT_EQ(box->title, "Invalid Entry");
    EXPECT_NE(box->text.find(v.value), std::string::npos) << box->text;
  }

  EXPECT_EQ(ScriptLineRefusal({"EXECUTE", "C:\\Temp\\setup.exe /s", "", ""}), std::nullopt);
  EXPECT_TRUE(ScriptLineRefusal({"EXECUTE", "cmd /c \"C:\\x y\\a.exe\"", "", ""}));
  EXPECT_TRUE(ScriptLineRefusal({"COPY_FILE", "Y:\\a.exe", "C:\\\"x\"", ""}));
  // A source of 250 characters is refused and one of 245 is taken.
  EXPECT_TRUE(ScriptLineRefusal({"EXECUTE", std::string(250, 'a'), "", ""}));
  EXPECT_EQ(ScriptLineRefusal({"EXECUTE", std::string(245, 'a'), "", ""}), std::nullopt);
}

TEST_F(ImagingFilesTest, ListingsTakeFilesOfTheExtensionInAnyCase) {
  WriteFile("MERVO_override/wim/models/b.TXT", "x");
  WriteFile("MERVO_override/wim/models/A.txt", "x");
  WriteFile("MERVO_override/wim/models/c.txt.bak", "x");
  WriteFile("MERVO_override/wim/models/.txt", "x");
  WriteFile("MERVO_override/wim/models/Folder.txt/inside.txt", "x");
  WriteFile("MERVO_override/WIM/Images/Win7.WIM", "x");
  WriteFile("MERVO_override/WIM/Images/win10pro.wim", "x");
  // The folder path is matched ignoring case, so WIM\\Models finds wim/models. Files ending in the
  // extension in any case are listed without it, sorted ignoring case ("win10pro" before "Win7").
  // A bare ".txt", "c.txt.bak" and a folder named Folder.txt are skipped.
  EXPECT_EQ(ListImagingNames(override_ + "WIM\\Models", ".txt"), (std::vector<std::string>{"A", "b"}));
  EXPECT_EQ(ListImagingNames(override_ + "WIM\\Images", ".WIM"), (std::vector<std::string>{"win10pro", "Win7"}));
  // A listing that finds files logs no failure.
  EXPECT_EQ(ReadFile("HBserver.log").find("Unable to locate"), std::string::npos);

  // The missing Scripts folder gives an empty list and a line in HBserver.log.
  EXPECT_TRUE(ListImagingNames(override_ + "WIM\\Scripts", ".scr").empty());
  EXPECT_NE(ReadFile("HBserver.log").find("Unable to locate any folders in desired directory\n\n"), std::string::npos);
}

}  // namespace
