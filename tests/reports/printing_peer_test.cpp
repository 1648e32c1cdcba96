// The CUPS layer against a private cupsd: queues, their media, and PDF jobs that arrive
// whole with their title and format.
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fs.h"
#include "platform/printing.h"
#include "reports/cups_peer.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// Each test starts a private CupsPeer in the temporary folder, which serves the queues "pdf" and
// "raw".
class PrintingPeer : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(cups_.Start(folder_));
  }
  CupsPeer cups_;
};

// A one-page PDF of `width` x `height` points with a line of text.
std::string MakePdf(const std::string& path, double width, double height, const char* text) {
  // Destroying the surface finishes the PDF file, and its bytes are read back so the test can
  // compare them with what CUPS receives.
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_move_to(cr, 10, 30);
  cairo_set_font_size(cr, 14);
  cairo_show_text(cr, text);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  std::string bytes;
  fs::ReadFile(path, bytes);
  return bytes;
}

TEST_F(PrintingPeer, ListsQueuesAndTheirMedia) {
  std::vector<PrinterInfo> printers = ListPrinters();
  std::vector<std::string> names;
  for (const PrinterInfo& p : printers) names.push_back(p.name);
  // Names are sorted first, since ListPrinters gives no guaranteed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pdf", "raw"}));

  PrinterMedia media;
  // Only the pdf queue reports default media: A4 in points (about 595.3 by 841.9), with a positive
  // dpi.
  EXPECT_FALSE(PrinterDefaultMedia("raw", media)) << "a raw queue has no media";
  EXPECT_FALSE(PrinterDefaultMedia("absent", media));
  ASSERT_TRUE(PrinterDefaultMedia("pdf", media));
  EXPECT_NEAR(media.width_pt, 595.3, 1.0);  // the PDF queue's A4
  EXPECT_NEAR(media.height_pt, 841.9, 1.0);
  EXPECT_GT(media.dpi, 0);
}

TEST_F(PrintingPeer, PdfJobArrivesWholeWithTitleAndFormat) {
  // 288 by 144 points is a 4 by 2 inch page.
  std::string sent = MakePdf(folder_ + "/label.pdf", 288, 144, "SN-PRINT-1");
  std::string error;
  int job = PrintPdfJob("raw", folder_ + "/label.pdf", "MERVOX Label", error);
  ASSERT_GT(job, 0) << error;
  // The job must reach the peer byte-identical to the file sent, within 60000 in WaitUntil's
  // units.
  ASSERT_TRUE(WaitUntil([&] { return !cups_.Captured().empty(); }, 60000));
  EXPECT_EQ(cups_.Captured()[0], sent);

  // The one job record on "raw" carries the returned id, the title given and application/pdf as
  // its format.
  std::vector<JobRecord> records = JobRecords("raw");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, job);
  EXPECT_EQ(records[0].title, "MERVOX Label");
  EXPECT_EQ(records[0].format, "application/pdf");
}

TEST_F(PrintingPeer, RefusedJobsSayWhy) {
  MakePdf(folder_ + "/label.pdf", 288, 144, "x");
  struct Case {
    const char* printer;
    std::string path;
    const char* reason;
  } cases[] = {
      {"absent", folder_ + "/label.pdf", "no printer named 'absent'"},
      {"raw", folder_ + "/missing.pdf", "cannot open"},
  };
  // Both refusals return 0 as the job id and explain themselves in `error`: an unknown printer by
  // name, a missing file with "cannot open".
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(PrintPdfJob(c.printer, c.path, "MERVOX Label", error), 0);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
