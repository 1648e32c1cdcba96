// The grade position of a device log: the grade file the log names (by its last name, in the
// grade folder) turns its grade into a position; otherwise the SelfDiag and health-score
// rules apply.
#include "platform/state.h"
#include "reports/drive_log.h"
#include "support/temp_folder.h"

namespace {

std::string GradeFile(const std::vector<std::string>& names) {
  std::string text = "[GRADES]\nVERSION         = 1\nCOUNT           = " + std::to_string(names.size()) + "\n";
  for (size_t i = 0; i < names.size(); ++i) {
    text += "\n\n[GRADE_" + std::to_string(i) + "]\nNAME             = \"" + names[i] + "\"       \n";
  }
  return text;
}

// A client log with the given labelled lines in its device information.
std::string Log(const std::string& labels) {
  return std::string(66, '=') + "\n            Data Erasure Started  11/30/2024 at 23:58:01\n" + std::string(66, '=') +
         "\n\nDevice Information:\n    Model             : ST500\n" + labels + std::string(76, '=') +
         "\n Erasure Results : DoD 5220.22-M Passed!\n" + std::string(76, '=') + "\n";
}

class DriveLogGradeTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    server_folder_ = State().server_folder;
    override_folder_ = State().override_folder;
    State().server_folder = folder_;
    State().override_folder = folder_ + "/MERVO_override\\";
    WriteFile("MERVO_override/Config/Gold.grd", GradeFile({"GRADE A", "GRADE B", "GRADE C"}));
    WriteFile("config/Nvme.grd", GradeFile({"N-A", "N-B"}));
    WriteFile("config/Long.grd", GradeFile({"A - works, light scratches ok!!", "B - works, heavy scratches ok!!"}));
    // Files a path-like name could reach, listing "GRADE C" first.
    WriteFile("MERVO_override/Secret/Gold.grd", GradeFile({"GRADE C"}));
    WriteFile("MERVO_override/Config/Sub/Gold.grd", GradeFile({"GRADE C"}));
    WriteFile("elsewhere/Gold.grd", GradeFile({"GRADE C"}));
  }
  void TearDown() override {
    State().server_folder = server_folder_;
    State().override_folder = override_folder_;
    TempFolderTest::TearDown();
  }

  static int Position(const std::string& labels) {
    report_device_struct dev;
    std::vector<LogNote> notes;
    ParseDriveLog(Log(labels), false, dev, notes);
    return dev.grade_index;
  }

  std::string server_folder_, override_folder_;
};

TEST_F(DriveLogGradeTest, TheGradeFileTheLogNamesGivesThePosition) {
  const std::string ata = "    ATA Version       : 8\n    Health Score      : 87.6\n";
  const struct {
    std::string labels;
    int position;
  } cases[] = {
      {ata + "    GradeFile         : Gold\n    Grade             : GRADE B\n", 1},
      {ata + "    GradeFile         : Gold.grd\n    Grade             : GRADE C\n", 2},
      {ata + "    GradeFile         : Gold\n    Grade             : GRADE Z\n", 413},
      {ata + "    GradeFile         : Gold\n    Grade             : SelfDiag Failed\n", 1000},
      {"    Health Score      : 12\n    GradeFile         : Nvme\n    Grade             : N-B\n", 1},
      {"    GradeFile         : Nvme\n    Grade             : GRADE Z\n", 500},
      // Grades longer than the log keeps match cut to its length.
      {ata + "    GradeFile         : Long\n    Grade             : B - works, heavy scratches ok!!\n", 1},
      // Not named or missing: the fallback rules apply.
      {ata + "    Grade             : GRADE C\n", 413},
      {ata + "    GradeFile         : Copper\n    Grade             : GRADE C\n", 413},
      {ata + "    GradeFile         : /dev/zero\n    Grade             : SelfDiag\n", 1000},
      // Named by a path: only its last name counts, found in the grade folder, never the one given.
      {ata + "    GradeFile         : ../Secret/Gold\n    Grade             : GRADE C\n", 2},
      {ata + "    GradeFile         : Sub/Gold\n    Grade             : GRADE C\n", 2},
      {ata + "    GradeFile         : config\\Gold.grd\n    Grade             : GRADE C\n", 2},
      {ata + "    GradeFile         : ..\\Secret\\Gold.grd\n    Grade             : GRADE C\n", 2},
      {ata + "    GradeFile         : " + folder_ + "/elsewhere/Gold.grd\n    Grade             : GRADE C\n", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Position(c.labels), c.position) << c.labels;
}

}  // namespace
