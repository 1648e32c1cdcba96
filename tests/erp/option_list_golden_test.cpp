// The option lists the Razor side reads from the server folder's "Config", byte for byte
// against golden files: entries escaped for XML, cut at 63 characters, file names without
// their extension in folder order, the offered profiles only when the clients may choose.
// The upload that follows each list goes to a closed loopback port and is refused at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "erp/erp_dispatch.h"
#include "erp/erp_fixture.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/test_ports.h"

namespace {

const std::string kLong = "Long_" + std::string(65, 'x');  // 70 characters

std::string ProfileList(int enable) {
  return "\r\n[INTERFACE]\r\nENABLE_PROFILE_SELECTION = " + std::to_string(enable) +
         "\r\nPROFILE_SELECTION_TITLE = \"Pick one\"\r\nPROFILE_SELECTION_NUM = 3\r\n\r\n\r\n[PROFILE]\r\n"
         "PROFILE_NAME_0  = \"Bench\"\r\nPROFILE_NAME_1  = \"R&D <1>\"\r\nPROFILE_NAME_2  = \"Laptop & Desktop\"\r\n";
}

struct Case {
  const char* label;
  OptionList kind;
  std::vector<std::pair<std::string, std::string>> files;  // below the override folder
  const char* written;                                      // in the server folder
  const char* golden;                                       // tests/erp/golden/option_lists/
};

class OptionListGoldenTest : public ErpFolderTest {
 protected:
  void SetUp() override {
    ErpFolderTest::SetUp();
    // A port of this test that nothing listens on: the upload is refused at once, and its
    // pauses between connection attempts are cut short.
    closed_port_ = TestPorts(1);
    SetSleepScale(0.001);
    WriteHosts("RAZOR_FTP = \"127.0.0.1:" + std::to_string(closed_port_) + "\"\n");
    UseErp(kErpRazor, [](ErpWorking& w) {
      w.razor_user = "razor";
      w.razor_password = "Razor-Word5";
    });
  }
  void TearDown() override {
    SetSleepScale(1);
    ErpFolderTest::TearDown();
  }
  int closed_port_ = 0;
};

TEST_F(OptionListGoldenTest, EachKindMatchesItsGoldenFile) {
  const std::vector<Case> cases = {
      {"offered profiles", OptionList::kProfiles, {{"PXE/profiles.ini", ProfileList(1)}}, "Config/PXEProfiles.xml",
       "PXEProfiles.xml"},
      {"no profile selection: no names", OptionList::kProfiles, {{"PXE/profiles.ini", ProfileList(0)}},
       "Config/PXEProfiles.xml", "PXEProfiles_no_selection.xml"},
      {"grade files",
       OptionList::kGrades,
       {{"Config/basic.grd", "x"},
        {"Config/R&D <1>.grd", "x"},
        {"Config/NVMe.Grade.v2.GRD", "x"},
        {"Config/" + kLong + ".grd", "x"},
        {"Config/notes.txt", "x"},
        {"Config/folder.grd/inside.grd", "x"}},
       "Config/GradeProfiles.xml",
       "GradeProfiles.xml"},
      {"condition files",
       OptionList::kConditions,
       {{"SystemCondition/Laptop.scnd", "x"}, {"SystemCondition/R&D <1>.scnd", "x"}, {"SystemCondition/stray.grd", "x"}},
       "Config/SystemConditionProfiles.xml",
       "SystemConditionProfiles.xml"},
      {"user-field templates",
       OptionList::kUserFields,
       {{"UserFieldTemplates/Intake.usr", "x"}, {"UserFieldTemplates/R&D <1>.usr", "x"}},
       "Config/UserFieldProfiles.xml",
       "UserFieldProfiles.xml"},
      {"image scripts",
       OptionList::kImageScripts,
       {{"WIM/Scripts/capture.scr", "x"},
        {"WIM/Scripts/R&D <1>.scr", "x"},
        {"WIM/Scripts/.scr", "x"},  // no name: no option
        {"WIM/Scripts/old.scr.bak", "x"},
        {"WIM/Scripts/folder.scr/inside.scr", "x"}},
       "Config/ImageScripts.xml",
       "ImageScripts.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [path, bytes] : c.files) WriteFile("MERVO_override/" + path, bytes);
    PublishOptionList(c.kind);
    std::string golden;
    ASSERT_TRUE(fs::ReadFile(std::string(HB_SOURCE_DIR) + "/tests/erp/golden/option_lists/" + c.golden, golden));
    EXPECT_EQ(ReadFile(c.written), golden);
    // The upload was tried, on loopback, into "Config".
    EXPECT_NE(Log().find("to 127.0.0.1:" + std::to_string(closed_port_) + " for user razor to folder Config"),
              std::string::npos)
        << Log();
    std::remove(fs::Resolve(c.written).c_str());
    std::remove("HBserver.log");
  }
}

// Any other ERP leaves the server folder as it was, whatever the override folder holds.
TEST_F(OptionListGoldenTest, OnlyRazorGetsLists) {
  WriteFile("MERVO_override/PXE/profiles.ini", ProfileList(1));
  WriteFile("MERVO_override/Config/basic.grd", "x");
  UseErp(kErpFtp);
  for (OptionList kind : {OptionList::kProfiles, OptionList::kGrades}) PublishOptionList(kind);
  EXPECT_FALSE(fs::Exists("Config/PXEProfiles.xml"));
  EXPECT_FALSE(fs::Exists("Config/GradeProfiles.xml"));
}

}  // namespace
