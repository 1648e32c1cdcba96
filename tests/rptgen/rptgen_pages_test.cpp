// Summary reports of a whole log folder: the statistics table's exact columns and totals,
// and a device table that runs over several pages with its headings on each.
#include <regex>
#include <sstream>

#include "rptgen/rptgen_fixture.h"

namespace {

// The words of the first line of `text` that contains `word`.
std::vector<std::string> WordsOfLineWith(const std::string& text, const std::string& word) {
  // Returns an empty vector when no line contains `word`. Splitting on whitespace makes "64 GB"
  // two words.
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(word) == std::string::npos) continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
  }
  return {};
}

class RptgenSummaryTest : public RptgenTest {};

TEST_F(RptgenSummaryTest, SummaryCountsEveryLogAndContinuesItsTableOverPages) {
  SaveTemplate("summary", kReportDeviceTable,
               {{"<TITLE>", "Monthly Summary", 0},
                {"<ERASURE_STATISTICS>", "<ERASURE_STATISTICS_NOGRADES_NO3RD>", 0},
                {"<DEVICE_FIELD>", "<HDD_SN>", 0},
                {"<DEVICE_FIELD>", "<HDD_CAPACITY>", 0},
                {"<DEVICE_FIELD>", "<ERASURE_RESULTS>", 0}});
  // 90 devices over 3 systems: 60 passed 64 GB, 30 failed 500 GB; an .elog copy is not read.
  for (int i = 0; i < 90; ++i) {
    // Every third device fails: i = 2, 5, ..., 89 gives 30 failures at 500 GB and 60 passes at 64
    // GB, which are the totals checked below.
    bool failed = i % 3 == 2;
    char serial[16];
    // Zero-padding to four digits keeps any serial from being a prefix of another, so the find
    // checks below cannot match the wrong device.
    std::snprintf(serial, sizeof serial, "SN%04d", i);
    // i % 3 spreads the devices over SYS0, SYS1 and SYS2.
    WriteLog("logs/month", Log(serial, "SYS" + std::to_string(i % 3), failed ? "500 GB" : "64 GB",
                               failed ? "Failed!" : "Passed!"));
  }
  // The .elog copy carries a serial, SN9999, that no .log has, so its absence below shows the
  // summary did not read it.
  WriteFile("logs/month/SN9999.elog", ReadFile("logs/month/SN0000.log"));

  std::string out;
  ASSERT_EQ(Run("-destrptdir out -template summary -srclogdir logs/month -reportpdf", out), 0);
  std::string pdf = LastLine(out);
  // regex_search checks only this fragment, so the rest of the file name may vary.
  EXPECT_TRUE(std::regex_search(pdf, std::regex(R"(_SYS0_SN0000_SN0003_)"))) << pdf;

  std::string first = PdfText(pdf, 1);
  EXPECT_EQ(WordsOfLineWith(first, "Capacity"),
            (std::vector<std::string>{"Capacity", "Passed", "Failed", "Other", "Total"}));
  // Each row is the capacity's two words followed by Passed, Failed, Other and Total.
  EXPECT_EQ(WordsOfLineWith(first, "64 GB"), (std::vector<std::string>{"64", "GB", "60", "0", "0", "60"}));
  EXPECT_EQ(WordsOfLineWith(first, "500 GB"), (std::vector<std::string>{"500", "GB", "0", "30", "0", "30"}));
  EXPECT_EQ(WordsOfLineWith(first, "Totals"), (std::vector<std::string>{"Totals", "60", "30", "0", "90"}));

  int pages = PdfPages(pdf);
  ASSERT_GE(pages, 2);
  std::string all;
  for (int p = 1; p <= pages; ++p) {
    std::string page = PdfText(pdf, p);
    // The column headings must be repeated on every page the device table reaches, not only the
    // first.
    EXPECT_EQ(WordsOfLineWith(page, "SERIALNUM"), (std::vector<std::string>{"SERIALNUM", "CAPACITY", "STATUS"}))
        << "page " << p;
    all += page;
  }
  for (int i = 0; i < 90; ++i) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "SN%04d", i);
    EXPECT_NE(all.find(serial), std::string::npos) << serial;
  }
  EXPECT_EQ(all.find("SN9999"), std::string::npos);
  EXPECT_NE(all.find("DRIVE NOTES"), std::string::npos);
}

}  // namespace
