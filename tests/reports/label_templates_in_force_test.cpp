// The label templates in force: chosen by label type, a component template of another type
// loaded again, and a saved template refreshing the copy in force.
#include "reports/label_templates_in_force.h"

#include <gtest/gtest.h>

#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

class TemplatesInForce : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(fs::CreateDirectories("LabelTemplates"));
    Save("Drive", kLabelDrive, "<HDD_SN_TEXT>");
    Save("Sys", kLabelSystem, "<SYSTEM_SN_TEXT>");
    Save("Comp", kLabelCpu, "<SYSTEM_CPU>");
    UpdateServerSettings([](ServerSettings& s) {
      s.label_drive = "Drive";
      s.label_system = "Sys";
      s.label_component = "Comp";
    });
    LoadLabelTemplatesInForce();
  }
  void Save(const std::string& name, int type, const std::string& row) {
    LabelTemplate t;
    t.type = type;
    t.columns[0].rows = {{row, 0}};
    ASSERT_TRUE(SaveLabelTemplate(name, t));
  }
  std::string FirstRow(int type) {
    LabelTemplate t;
    return CopyLabelTemplateInForce(type, t) ? t.columns[0].rows.at(0).text : "(none)";
  }
};

TEST_F(TemplatesInForce, ChosenByTypeAndComponentsReloaded) {
  struct Case {
    int type;
    const char* row;
  } cases[] = {
      {kLabelDrive, "<HDD_SN_TEXT>"}, {kLabelSystem, "<SYSTEM_SN_TEXT>"}, {kLabelCpu, "<SYSTEM_CPU>"},
      {kLabelBattery, "(none)"},  // the component template is a CPU label, even when read again
  };
  for (const Case& c : cases) EXPECT_EQ(FirstRow(c.type), c.row) << c.type;

  Save("Comp", kLabelBattery, "<SYSTEM_BATTERY>");  // changed on disk: the next battery job reloads it
  EXPECT_EQ(FirstRow(kLabelBattery), "<SYSTEM_BATTERY>");
}

TEST_F(TemplatesInForce, SavingATemplateInForceRefreshesItsCopy) {
  LabelTemplate saved;
  saved.type = kLabelDrive;
  saved.columns[0].rows = {{"<TEXT>: NEW", 0}};
  RefreshLabelTemplateInForce("DRIVE.lbl", saved);
  EXPECT_EQ(FirstRow(kLabelDrive), "<TEXT>: NEW");

  saved.type = kLabelSystem;
  RefreshLabelTemplateInForce("Other", saved);  // not in force: nothing changes
  EXPECT_EQ(FirstRow(kLabelSystem), "<SYSTEM_SN_TEXT>");
}

}  // namespace
