/*
 * Drives the grade-file editor against .grd files in the override Config folder. Each setter or
 * list action either rewrites the whole file at once or is refused with a box, leaving the bytes
 * as they were. The fixture writes an ATA sample with defaults and a SCSI sample, counts
 * grade-list publishes and scripts the console's answers. Helpers read raw bytes or parse them,
 * add numbered grades, and pick catalogue rows by id.
 */
#include "profiles/grade_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "profile_fixture.h"
#include "profiles/grade_catalogue.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"
#include "support/scripted_console.h"

namespace {

class GradeEditorTest : public ProfileTest {
 protected:
  // The SCSI sample gets protocol 1 and health type 3, so tests can see a copy keep them. Only
  // kGrades publishes are counted.
  void SetUp() override {
    ProfileTest::SetUp();
    GradeFile scsi;
    scsi.protocol = 1;
    scsi.health_type = 3;
    WriteGrade("ATA_grade_SAMPLE", GradeFile());
    WriteGrade("SCSI_grade_SAMPLE", scsi);
    GetProfileHooks().publish_option_list = [this](OptionList list) {
      if (list == OptionList::kGrades) ++published_;
    };
  }
  // The hook captures this, so it is reset before the fixture goes away.
  void TearDown() override {
    GetProfileHooks().publish_option_list = [](OptionList) {};
    ProfileTest::TearDown();
  }

  // ASSERT inside a void helper returns from the helper only, but it still fails the test.
  void WriteGrade(const std::string& name, const GradeFile& file) {
    ASSERT_TRUE(WriteGradeFile(GradeFolder() + "\\" + name, file));
  }
  std::string Bytes(const std::string& name) { return ReadFile("MERVO_override/Config/" + name + ".grd"); }
  // Stored parses the bytes Bytes reads, so tests can check fields or the exact layout.
  GradeFile Stored(const std::string& name) { return ParseGradeFile(Bytes(name)); }

  // Opens the window and adds grades named "G0"... to the ATA sample.
  GradeEditor& OpenWithGrades(int count) {
    editor_.Open();
    for (int n = 0; n < count; ++n) {
      editor_.SetGradeName("G" + std::to_string(n));
      // The grades are added to the file Open chose, the ATA sample, and each new grade is left
      // selected.
      EXPECT_TRUE(editor_.AddGrade());
    }
    return editor_;
  }

  // Chooses the catalogue row of `id` in the current parameter list.
  void ChooseRow(int id) {
    // Rows are indexes into GradeParameterEntries for the view's drive type. The first match wins,
    // so a repeated id like 202 picks its first row, and an absent id fails the test.
    const std::vector<GradeCatalogueEntry> entries = GradeParameterEntries(editor_.View().drive_type);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].id == id) {
        ASSERT_TRUE(editor_.SetParameterRow(static_cast<int>(i)));
        return;
      }
    }
    FAIL() << id;
  }

  ScriptedConsole console_;
  GradeEditor editor_;
  int published_ = 0;
};

TEST(HealthTypes, NamesMapToTheirCodes) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"ZPX Legacy", 0}, {"ZPX Scalable", 1}, {"HD Sentinel", 2}, {"HD Sentinel Strict", 3},
               {"SSD Life Left", 4}, {"Something else", 1}};
  // An unknown name maps to 1, and HealthTypeName(99) returns the name of code 1.
  for (const auto& c : cases) EXPECT_EQ(HealthTypeCode(c.name), c.code) << c.name;
  EXPECT_EQ(HealthTypeName(2), "HD Sentinel");
  EXPECT_EQ(HealthTypeName(3), "HD Sentinel Strict");
  EXPECT_EQ(HealthTypeName(99), "ZPX Scalable");
}

// The missing keys fall back to diagnostic 1, health type 1 and limit "20". The bytes are
// unchanged and no box appears, so opening does not write.
TEST_F(GradeEditorTest, OpeningLoadsTheProfilesFileWithoutWritingIt) {
  // A file as a client might leave it: LF line ends, no PROTOCOL, no HEALTH_TYPE.
  const std::string text = "[GRADES]\nCOUNT = 1\nSEEK_MS = 7\n[GRADE_0]\nNAME = \"A\"\nRGB = \"1,2,3\"\n";
  WriteFile("MERVO_override/Config/ATA_grade_SAMPLE.grd", text);
  editor_.Open();
  const GradeEditorView v = editor_.View();
  EXPECT_EQ(v.drive_type, 0);
  ASSERT_EQ(v.files, (std::vector<std::string>{"ATA_grade_SAMPLE"}));
  EXPECT_EQ(v.file, 0);
  EXPECT_EQ(v.record.seek_ms, 7);
  EXPECT_EQ(v.record.diagnostic, 1);
  EXPECT_EQ(HealthTypeName(v.health_type), "ZPX Scalable");
  ASSERT_EQ(v.record.grades.size(), 1u);
  EXPECT_EQ(v.limit, "20");
  EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), text);
  EXPECT_TRUE(console_.Boxes().empty());
}

TEST_F(GradeEditorTest, FieldChangesAreSavedAtOnce) {
  editor_.Open();
  // The argument is a list position. Position 3 is stored as health type 3.
  ASSERT_TRUE(editor_.SetHealthType(3));  // "HD Sentinel Strict" in the list
  EXPECT_EQ(Stored("ATA_grade_SAMPLE").health_type, 3);
  ASSERT_TRUE(editor_.SetSeek("25"));
  ASSERT_TRUE(editor_.SetDiagnostic(2));
  ASSERT_TRUE(editor_.SetPretestSmart(true));
  const GradeFile stored = Stored("ATA_grade_SAMPLE");
  EXPECT_EQ(stored.seek_ms, 25);
  EXPECT_EQ(stored.diagnostic, 2);
  EXPECT_EQ(stored.pretest_smart, 1);

  // A non-number seek, a negative value, a colour component above 255 and a two-part colour are
  // each refused with one box. The file keeps its bytes.
  const std::string before = Bytes("ATA_grade_SAMPLE");
  EXPECT_FALSE(editor_.SetSeek("2x"));
  EXPECT_FALSE(editor_.SetRndWrt("-1"));
  EXPECT_FALSE(editor_.SetColour("300,0,0"));
  EXPECT_FALSE(editor_.SetColour("1,2"));
  EXPECT_EQ(console_.Boxes().size(), 4u);
  EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);
}

TEST_F(GradeEditorTest, GradesAreAddedUpdatedMovedAndDeleted) {
  // The last added grade, index 2, stays selected, so UpdateGrade edits it. The spaced colour is
  // accepted, black font stores 0, action 1 is stored as "FAIL", and the name is trimmed.
  OpenWithGrades(3);
  ASSERT_TRUE(editor_.SetColour("10, 20, 30"));
  ASSERT_TRUE(editor_.SetBlackFont(true));
  ASSERT_TRUE(editor_.SetAction(1));
  editor_.SetGradeName("  Worst  ");
  ASSERT_TRUE(editor_.UpdateGrade());
  Grade worst = Stored("ATA_grade_SAMPLE").grades.at(2);
  EXPECT_EQ(worst.name, "Worst");
  EXPECT_EQ(worst.action, "FAIL");
  EXPECT_EQ(worst.rgb[2], 30);
  EXPECT_EQ(worst.font_rgb[0], 0);

  // The last one cannot go down, the first cannot go up: nothing is written.
  const std::string before = Bytes("ATA_grade_SAMPLE");
  EXPECT_FALSE(editor_.MoveGradeDown());
  ASSERT_TRUE(editor_.ChooseGrade(0));
  EXPECT_FALSE(editor_.MoveGradeUp());
  EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);

  // G0 moves to index 1 and is deleted there. The selection falls back to 0, leaving G1 and Worst.
  ASSERT_TRUE(editor_.MoveGradeDown());
  EXPECT_EQ(editor_.View().grade, 1);
  ASSERT_TRUE(editor_.DeleteGrade());
  std::vector<std::string> names;
  for (const Grade& g : Stored("ATA_grade_SAMPLE").grades) names.push_back(g.name);
  EXPECT_EQ(names, (std::vector<std::string>{"G1", "Worst"}));
  EXPECT_EQ(editor_.View().grade, 0);
}

TEST_F(GradeEditorTest, RefusedGradesSayWhyAndLeaveTheFile) {
  // Ten grades is the maximum. " . " is not a valid name, and the quoted name is refused under the
  // update title.
  OpenWithGrades(10);
  const std::string before = Bytes("ATA_grade_SAMPLE");
  editor_.SetGradeName("Eleventh");
  EXPECT_FALSE(editor_.AddGrade());
  editor_.SetGradeName(" . ");
  EXPECT_FALSE(editor_.AddGrade());
  EXPECT_FALSE(editor_.UpdateGrade());
  editor_.SetGradeName("A \"quoted\" name");
  EXPECT_FALSE(editor_.UpdateGrade());
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].title, "Grade Creation Error");
  EXPECT_EQ(boxes[0].text, "Maximum number of grades already exists!");
  EXPECT_EQ(boxes[1].title, "Grade Creation Error");
  EXPECT_EQ(boxes[1].text, "You must type in a valid Grade Name");
  EXPECT_EQ(boxes[2].title, "Grade Update Error");
  EXPECT_EQ(boxes[2].text, "You must type in a valid Grade Name");
  EXPECT_EQ(boxes[3].title, "Grade Update Error");
  EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);
}

// Type position 4 rounds to one decimal and keeps a percent sign, so "79.96" becomes "80.0". Type
// 0 keeps hex and negative text but refuses decimals and a 17-digit number. Each accepted
// parameter is deleted, so every case starts from none.
TEST_F(GradeEditorTest, ParameterLimitsFollowTheirType) {
  OpenWithGrades(1);
  const struct {
    int type;  // position in kParameterTypes
    const char* typed;
    const char* stored;  // "" refused
  } cases[] = {{4, "80", "80.0"}, {4, "79.96", "80.0"}, {4, "50%", "50.0%"}, {0, "0x1F", "0x1F"},
               {0, "-1", "-1"},   {1, "20", "20"},      {4, "abc", ""},      {0, "1.5", ""},
               {0, "12345678901234567", ""}};
  ChooseRow(500);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(editor_.SetParameterType(c.type));
    editor_.SetLimit(c.typed);
    const std::string before = Bytes("ATA_grade_SAMPLE");
    const bool added = editor_.AddParameter();
    // An empty stored text marks a case as refused.
    EXPECT_EQ(added, *c.stored != '\0');
    if (!added) {
      EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);
      EXPECT_EQ(console_.Boxes().back().title, "Parameter Creation Error");
      continue;
    }
    const GradeParameter p = Stored("ATA_grade_SAMPLE").grades.at(0).params.back();
    EXPECT_EQ(p.value, c.stored);
    EXPECT_EQ(p.type, kParameterTypes[c.type]);
    ASSERT_TRUE(editor_.DeleteParameter());
  }
}

TEST_F(GradeEditorTest, ParametersAreAddedUpdatedAndDeleted) {
  OpenWithGrades(1);
  ChooseRow(177);
  ASSERT_TRUE(editor_.SetQualifier(1));
  // The new parameter takes the row's name, vendor and id, type "RAW", the chosen qualifier ">"
  // and limit "20".
  ASSERT_TRUE(editor_.AddParameter());
  GradeParameter p = Stored("ATA_grade_SAMPLE").grades.at(0).params.at(0);
  EXPECT_EQ(p, (GradeParameter{"Wear Leveling Count", "SAMSUNG", "RAW", ">", "20", 177}));
  EXPECT_EQ(GradeParameterListRow(p), "Wear Leveling Count            RAW    >  20");

  ASSERT_TRUE(editor_.ChooseParameter(0));
  // Choosing a parameter moves the row selection to its catalogue row.
  EXPECT_EQ(editor_.View().parameter_rows.at(editor_.View().parameter_row), "177 - Wear Leveling Count  (SAMSUNG)");
  ChooseRow(202);  // the first 202: "SSD Mode Status " of SAMSUNG
  // The update replaces the id and name, and the stored name drops the catalogue's trailing space.
  ASSERT_TRUE(editor_.UpdateParameter());
  p = Stored("ATA_grade_SAMPLE").grades.at(0).params.at(0);
  EXPECT_EQ(p.id, 202);
  EXPECT_EQ(p.name, "SSD Mode Status");

  // A separator row adds nothing; the eleventh parameter is refused.
  ChooseRow(0);
  // Row id 0 is the first separator. It adds nothing and shows no box, since only one box is
  // counted below.
  EXPECT_FALSE(editor_.AddParameter());
  ChooseRow(9);
  // Nine more rows of id 9 make ten parameters, so a repeated id is allowed. The next add is the
  // refused eleventh.
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(editor_.AddParameter());
  const std::string before = Bytes("ATA_grade_SAMPLE");
  EXPECT_FALSE(editor_.AddParameter());
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Parameter Creation Error");
  EXPECT_EQ(console_.Boxes()[0].text, "Maximum number of parameters already exists!");
  EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);
}

TEST_F(GradeEditorTest, DuplicateKeepsTheFilesProtocolAndHealthType) {
  editor_.Open();
  // Only SCSI files are listed for drive type 1.
  ASSERT_TRUE(editor_.ChooseDriveType(1));
  EXPECT_EQ(editor_.View().files, (std::vector<std::string>{"SCSI_grade_SAMPLE"}));
  // The ".txt" is dropped and ".grd" used, so "Copy" is listed and selected. The list grew, so it
  // is published once.
  ASSERT_TRUE(editor_.Duplicate("Copy.txt"));
  const GradeFile copy = Stored("Copy");
  EXPECT_EQ(copy.protocol, 1);
  EXPECT_EQ(copy.health_type, 3);
  EXPECT_EQ(published_, 1);
  GradeEditorView v = editor_.View();
  EXPECT_EQ(v.drive_type, 1);
  EXPECT_EQ(v.files.at(v.file), "Copy");

  // Saving under a listed name again asks first, and does not grow the list.
  console_.Answer(Answer::kYes);
  // Replacing a listed name keeps the list's length, so nothing is published. "../Elsewhere" is
  // refused with a box, the second after the question, and no file appears outside Config.
  ASSERT_TRUE(editor_.Duplicate("Copy"));
  EXPECT_EQ(published_, 1);
  EXPECT_FALSE(editor_.Duplicate("../Elsewhere"));
  EXPECT_EQ(console_.Boxes().size(), 2u);
  EXPECT_FALSE(fs::Exists(folder_ + "/MERVO_override/Elsewhere.grd"));
}

TEST_F(GradeEditorTest, TheEditorFollowsTheTypeOfTheLoadedFile) {
  editor_.Open();
  // The file became a SCSI file after the list was filled.
  GradeFile scsi;
  scsi.protocol = 1;
  scsi.health_type = 2;
  WriteGrade("ATA_grade_SAMPLE", scsi);
  // Choosing the file reloads it, so the view switches to drive type 1. A later save keeps its
  // protocol and health type.
  ASSERT_TRUE(editor_.ChooseFile(0));
  EXPECT_EQ(editor_.View().drive_type, 1);
  ASSERT_TRUE(editor_.SetSeek("12"));
  const GradeFile stored = Stored("ATA_grade_SAMPLE");
  EXPECT_EQ(stored.protocol, 1);
  EXPECT_EQ(stored.health_type, 2);
  EXPECT_EQ(stored.seek_ms, 12);
}

// The file's keys are found by searching its text: a name holding one would read back as
// something else, so it is refused and the file keeps what it held.
TEST_F(GradeEditorTest, NamesTheFileCannotHoldAreRefused) {
  OpenWithGrades(1);
  ChooseRow(177);
  ASSERT_TRUE(editor_.AddParameter());
  const std::string before = Bytes("ATA_grade_SAMPLE");
  // Each would read back otherwise: ACTION "200,0,0", no parameters, the text colour, the
  // parameter's ID. A new grade has no parameters, so "PARAMS" and "PARAM0_ID" do it no harm.
  const struct {
    const char* name;
    bool refused_as_new;
  } cases[] = {{"NO ACTION", true}, {"FONT_RGB x", true}, {"BAD PARAMS", false}, {"X PARAM0_ID", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t shown = console_.Boxes().size();
    // The name is typed again after ChooseGrade, which selects grade 0 for the update to act on.
    editor_.SetGradeName(c.name);
    ASSERT_TRUE(editor_.ChooseGrade(0));
    editor_.SetGradeName(c.name);
    EXPECT_FALSE(editor_.UpdateGrade());
    const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes[shown].title, "Grade Update Error");
    EXPECT_NE(boxes[shown].text.find("read it back"), std::string::npos);
    EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);
    // A refused update leaves the record in memory as it was.
    EXPECT_EQ(editor_.View().record.grades.at(0).name, "G0");
    if (c.refused_as_new) {
      EXPECT_FALSE(editor_.AddGrade());
      EXPECT_EQ(console_.Boxes().back().title, "Grade Creation Error");
      EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), before);
    }
  }
  // Stored without parameters, such a grade takes none.
  ASSERT_TRUE(editor_.AddGrade());
  ASSERT_EQ(Stored("ATA_grade_SAMPLE").grades.at(1).name, "X PARAM0_ID");
  const std::string with_it = Bytes("ATA_grade_SAMPLE");
  EXPECT_FALSE(editor_.AddParameter());
  EXPECT_EQ(console_.Boxes().back().title, "Parameter Creation Error");
  EXPECT_EQ(Bytes("ATA_grade_SAMPLE"), with_it);
  EXPECT_TRUE(editor_.View().record.grades.at(1).params.empty());

  // Key words in another case are plain text to the file.
  editor_.SetGradeName("No action, bad params");
  // Lower-case key words do not match the file's keys, so this name is accepted.
  EXPECT_TRUE(editor_.AddGrade());
  EXPECT_EQ(Stored("ATA_grade_SAMPLE").grades.at(2).name, "No action, bad params");
}

TEST_F(GradeEditorTest, DuplicateAsksBeforeReplacingAFileOfAnyInterface) {
  editor_.Open();
  const std::string scsi = Bytes("SCSI_grade_SAMPLE");
  // Another interface's file, named in another case: No leaves everything as it was.
  EXPECT_FALSE(editor_.Duplicate("scsi_GRADE_sample"));
  std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].question);
  EXPECT_EQ(boxes[0].text, "scsi_GRADE_sample.grd already exists.\r\nDo you want to replace it?");
  EXPECT_EQ(Bytes("SCSI_grade_SAMPLE"), scsi);
  GradeEditorView v = editor_.View();
  EXPECT_EQ(v.drive_type, 0);
  EXPECT_EQ(v.files.at(v.file), "ATA_grade_SAMPLE");

  console_.Answer(Answer::kYes);
  // The ATA record replaces the SCSI file with protocol 0. The list keeps its length, so nothing
  // is published.
  ASSERT_TRUE(editor_.Duplicate("SCSI_grade_SAMPLE"));
  EXPECT_EQ(Stored("SCSI_grade_SAMPLE").protocol, 0);
  EXPECT_EQ(published_, 0);
}

TEST_F(GradeEditorTest, AnEmptyFileShowsTheDefaultsNotThePreviousFile) {
  WriteFile("MERVO_override/Config/Empty.grd", "");
  editor_.Open();
  ASSERT_TRUE(editor_.SetSeek("77"));
  ASSERT_TRUE(editor_.SetDiagnostic(4));
  ASSERT_TRUE(editor_.SetPretestSmart(true));
  ASSERT_TRUE(editor_.SetHealthType(2));
  const GradeEditorView opened = editor_.View();
  ASSERT_EQ(opened.files, (std::vector<std::string>{"ATA_grade_SAMPLE", "Empty"}));
  // Empty.grd loads as a default GradeFile with health type 1, not the values set on the ATA
  // sample. It stays empty, since choosing writes nothing.
  ASSERT_TRUE(editor_.ChooseFile(1));
  const GradeEditorView v = editor_.View();
  GradeFile defaults;
  EXPECT_EQ(v.record, defaults);
  EXPECT_EQ(v.health_type, 1);
  EXPECT_EQ(Bytes("Empty"), "");
}

TEST_F(GradeEditorTest, AFailedWriteSaysSoAndShowsWhatIsStored) {
  editor_.Open();
  ASSERT_TRUE(editor_.SetSeek("5"));
  const std::string file = folder_ + "/MERVO_override/Config/ATA_grade_SAMPLE.grd";
  // A folder where the file was: it cannot be replaced.
  ASSERT_TRUE(std::filesystem::remove(file));
  ASSERT_TRUE(std::filesystem::create_directory(file));
  // Both saves fail with a box. The view shows what is stored: seek 5 and no grades.
  EXPECT_FALSE(editor_.SetSeek("9"));
  editor_.SetGradeName("G");
  EXPECT_FALSE(editor_.AddGrade());
  const std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("could not be written"), std::string::npos);
  EXPECT_EQ(editor_.View().record.seek_ms, 5);
  EXPECT_TRUE(editor_.View().record.grades.empty());
}

TEST_F(GradeEditorTest, TheProfilesFileIsFoundIgnoringCase) {
  WriteGrade("B_grades", GradeFile());
  // "b_GRADES.GRD" matches B_grades regardless of case and extension, so the editor opens at index
  // 1.
  UpdateProductSettings([](ProductSettings& s) { s.gradefile_ata = "b_GRADES.GRD"; });
  editor_.Open();
  const GradeEditorView v = editor_.View();
  ASSERT_EQ(v.files, (std::vector<std::string>{"ATA_grade_SAMPLE", "B_grades"}));
  EXPECT_EQ(v.file, 1);
}

}  // namespace
