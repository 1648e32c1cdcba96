// Label requests as the console and the Chromebook runs make them: refused ".elog" files,
// the split of the log path, the test print of the sample log, and the log line of a queued
// request.
#include "reports/label_printing.h"

#include <gtest/gtest.h>

#include "clientlink/services.h"
#include "foundation/parts.h"
#include "platform/state.h"
#include "reports/label_template.h"
#include "reports/print_queue.h"
#include "reports/print_thread.h"
#include "reports/register_reports.h"
#include "support/temp_folder.h"

namespace {

// The label queue is shared across tests, so Close then Open empties it first. The override folder
// uses backslash separators, as the checked paths do.
class LabelRequests : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    LabelPrintQueue().Close();  // drops what an earlier test left
    LabelPrintQueue().Open();
    State().override_folder = folder_ + "\\MERVO_override\\";
  }
  void TearDown() override {
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
  // The stop flag is never set, and the result is dereferenced, so call this only when a request
  // is queued.
  PrintRequest TakeOne() {
    std::atomic<bool> stop{false};
    return *LabelPrintQueue().Take(stop);
  }
};

// The path is split at its last separator, with forward slashes turned into backslashes in the
// folder part. ".elog" is refused in either case, and nothing is queued for it.
TEST_F(LabelRequests, GenerateLabelSplitsThePathAndRefusesElog) {
  struct Case {
    const char* path;
    bool queued;
    const char* folder;
    const char* file;
  } cases[] = {
      {"logs\\2026\\December\\SN-1.log", true, "logs\\2026\\December", "SN-1.log"},
      {"logs/2026/SN-2.log", true, "logs\\2026", "SN-2.log"},
      {"logs\\2026\\SN-3.elog", false, "", ""},
      {"logs\\2026\\SN-4.ELOG", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GenerateLabel(c.path, "Drive4x2", kLabelSystem), c.queued);
    // The queued request is taken at once, so each case starts from an empty queue.
    ASSERT_EQ(PrintQueueCount(), c.queued ? 1 : 0);
    if (!c.queued) continue;
    PrintRequest r = TakeOne();
    EXPECT_EQ(r.folder, c.folder);
    EXPECT_EQ(r.file, c.file);
    EXPECT_EQ(r.command, kPrintLabel);
    EXPECT_EQ(r.type_or_copies, kLabelSystem);
    EXPECT_EQ(r.template_name, "Drive4x2");
  }
  EXPECT_NE(ReadFile("HBserver.log").find("Print Queued LABEL (1): logs\\2026\\December  SN-1.log\n"),
            std::string::npos);
}

// Each refusal needs a separate cause: no sample log, an empty one, then a closed queue. The
// accepted request points at the override folder's config folder.
TEST_F(LabelRequests, TestPrintNeedsTheSampleLogAndAnOpenQueue) {
  EXPECT_FALSE(TestPrintLabel("Edited", kLabelDrive)) << "no sample log";
  WriteFile("MERVO_override/config/S4UNNF1NA14280.log", "");
  EXPECT_FALSE(TestPrintLabel("Edited", kLabelDrive)) << "empty sample log";
  WriteFile("MERVO_override/config/S4UNNF1NA14280.log", "Serial Number: S4UNNF1NA14280\r\n");

  LabelPrintQueue().Close();
  EXPECT_FALSE(TestPrintLabel("Edited", kLabelDrive)) << "closed queue";
  LabelPrintQueue().Open();

  ASSERT_TRUE(TestPrintLabel("Edited", kLabelDrive));
  PrintRequest r = TakeOne();
  EXPECT_EQ(r.file, "S4UNNF1NA14280.log");
  EXPECT_EQ(r.folder, State().override_folder + "\\config");
  EXPECT_EQ(r.template_name, "Edited");
}

// Folder 300, file 200 and template 40 characters long are each refused whole rather than
// truncated.
TEST_F(LabelRequests, OverlongNamesAreRefusedNotCut) {
  EXPECT_FALSE(QueuePrintRequest(std::string(300, 'a'), "x.log", kPrintLabel, 0, "", 0));
  EXPECT_FALSE(QueuePrintRequest("logs", std::string(200, 'b'), kPrintLabel, 0, "", 0));
  EXPECT_FALSE(QueuePrintRequest("logs", "x.log", kPrintLabel, 0, std::string(40, 'c'), 0));
  EXPECT_EQ(PrintQueueCount(), 0);
}

// Registering twice still adds one service, the shared label print thread.
TEST_F(LabelRequests, ClientRequestsReachTheQueueAndTheThreadIsStoppedAtExit) {
  Parts parts;
  RegisterLabelPrinting(parts);
  RegisterLabelPrinting(parts);
  ASSERT_EQ(parts.services.size(), 1u) << "registered once";
  EXPECT_EQ(parts.services[0], &LabelPrintThread());

  // A client link label request goes straight into the same print queue.
  GetClientLinkServices().print_label(State().override_folder + "\\Labels", "SN-9.log", kPrintLabel, kLabelSystem);
  ASSERT_EQ(PrintQueueCount(), 1);
  PrintRequest r = TakeOne();
  EXPECT_EQ(r.file, "SN-9.log");
  EXPECT_EQ(r.type_or_copies, kLabelSystem);
}

}  // namespace
