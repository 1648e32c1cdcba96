// The reporting panel's printer choices against a private CUPS server: its queues are
// offered, and each choice, like the label templates in use, lands in the local settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/reporting_panel.h"
#include "foundation/server_settings.h"
#include "reports/cups_peer.h"
#include "reports/label_template.h"
#include "support/panel_fields.h"
#include "support/temp_folder.h"

namespace {

// The fixture adds nothing of its own: folder_, WriteFile and ReadFile all come from
// TempFolderTest.
class ReportingPrintersTest : public TempFolderTest {};

TEST_F(ReportingPrintersTest, ChoicesComeFromCupsAndAreSavedInTheLocalSettings) {
  CupsPeer cups;
  // The CUPS peer must be running in the temp folder before "printers_refresh", since that command
  // fills the label_printer choices from its queues.
  ASSERT_TRUE(cups.Start(folder_));
  ResetReportingPanel();
  // A default LabelTemplate saved as Drive.lbl becomes the second label_drive choice, after
  // "(none)".
  WriteFile("LabelTemplates/Drive.lbl", FormatLabelTemplate(LabelTemplate{}));
  // An empty reply means the panel took the command; any other text is its refusal.
  ASSERT_EQ(RunReportingPanelCommand("run", {{"button", "printers_refresh"}}), "");
  const std::vector<PanelField> fields = ReportingPanelFields();
  std::vector<std::string> queues = FindField(fields, "label_printer")->choices;
  // The positions of "raw" and "pdf" are taken before sorting, because "set" takes an index into
  // the panel's own order, not the text. For example, with {"(none)", "raw", "pdf"} raw is "1" and
  // pdf is "2".
  const std::string raw = std::to_string(std::find(queues.begin(), queues.end(), "raw") - queues.begin());
  const std::string pdf = std::to_string(std::find(queues.begin(), queues.end(), "pdf") - queues.begin());
  std::sort(queues.begin(), queues.end());
  ASSERT_EQ(queues, (std::vector<std::string>{"(none)", "pdf", "raw"}));
  EXPECT_EQ(FindField(fields, "label_drive")->choices, (std::vector<std::string>{"(none)", "Drive.lbl"}));

  struct Case {
    const char* key;
    const char* value;
    bool taken;
  };
  // "(none)" comes first and clears a choice.
  const Case cases[] = {{"label_printer", raw.c_str(), true}, {"page_printer", pdf.c_str(), true},
                        {"label_drive", "1", true},          {"label_system", "1", true},
                        {"label_system", "0", true},         {"page_printer", "3", false},
                        {"page_printer", "-1", false}};
  // label_system is set to "1" and then to "0", so the saved value is the empty "(none)". Indices
  // "3" and "-1" lie outside the three page_printer choices and must be refused, leaving "pdf" in
  // place.
  for (const Case& c : cases) {
    EXPECT_EQ(RunReportingPanelCommand("set", {{"key", c.key}, {"value", c.value}}).empty(), c.taken) << c.key;
  }
  const std::string local = ReadFile(kServerLocalIniPath);
  // The keys are matched with their exact blank padding, as the settings writer lays them out.
  EXPECT_NE(local.find("PAGE_PRINTER      = \"pdf\""), std::string::npos) << local;
  EXPECT_NE(local.find("LABEL_PRINTER     = \"raw\""), std::string::npos) << local;
  EXPECT_NE(local.find("LABEL_DRIVE       = \"Drive.lbl\""), std::string::npos) << local;
  EXPECT_NE(local.find("LABEL_SYSTEM      = \"\""), std::string::npos) << local;
  // The saved choices are cleared at the end so they do not stay in the shared server settings.
  UpdateServerSettings([](ServerSettings& st) { st.page_printer = st.label_printer = st.label_drive = ""; });
}

}  // namespace
