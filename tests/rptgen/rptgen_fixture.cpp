/*
 * Each test starts in a fresh temp folder with a logo image, builds templates and device logs
 * there, runs the real rptgen binary, and inspects the PDFs it writes with pdftotext, pdfinfo,
 * pdftoppm and zbarimg. Logs are the sample content with a few fields replaced. Each log is
 * written beside a copy of the structured system XML whose name it carries. The tool helpers
 * discard stderr and parse only stdout.
 */
#include "rptgen/rptgen_fixture.h"

#include <filesystem>
#include <sstream>

#include "platform/fs.h"
#include "reports/jpeg_fixture.h"
#include "reports/sample_log.h"
#include "reports/sysinfo_fixture.h"
#include "support/run_command.h"

void RptgenTest::SetUp() {
  TempFolderTest::SetUp();
  // Every test gets a 300 by 160 JPEG at images/zpx_logo_rotated.jpg before its body runs; ASSERT
  // fails SetUp if it cannot be written.
  ASSERT_TRUE(WriteTestJpeg("images/zpx_logo_rotated.jpg", 300, 160));
}

void RptgenTest::SaveTemplate(const std::string& name, int type, const std::vector<TemplateRow>& rows) {
  ReportTemplate t;
  t.type = type;
  t.rows = rows;
  WriteFile("ReportTemplates/" + name + ".tpl", FormatReportTemplate(t));
}

DeviceLogContent RptgenTest::Log(const std::string& serial, const std::string& system, const std::string& capacity,
                                 const std::string& result) {
  DeviceLogContent c = SampleLogContent();
  c.serial = serial;
  c.system_serial = system;
  // The XML name is built from the system serial, so logs of the same system point to one shared
  // file.
  c.system_info_file = "sysinfo_" + system + ".xml";
  c.capacity = capacity;
  c.result_word = result;
  return c;
}

std::string RptgenTest::WriteLog(const std::string& folder, const DeviceLogContent& c, bool sign) {
  std::filesystem::create_directories(folder);
  std::string xml = folder + "/" + c.system_info_file;
  // The XML is written only once per folder and system; later logs of that system reuse the file.
  if (!std::filesystem::exists(xml)) WriteFile(xml, kStructuredSysinfo);
  std::string path = folder + "/" + c.serial + ".log";
  if (sign) {
    // Certified logs go through WriteDeviceLog, which must return 1. Unsigned ones are the bare
    // body with CRLF line ends and no certification lines.
    EXPECT_EQ(WriteDeviceLog(path, c), 1);
  } else {
    WriteFile(path, fs::ToCrLf(FormatDeviceLogBody(c)));
  }
  return path;
}

std::string RptgenTest::Capture(const std::string& command) {
  std::string out;
  // The exit status is ignored and stderr discarded; only stdout is returned.
  RunCommand(command + " 2>/dev/null", out);
  return out;
}

int RptgenTest::Run(const std::string& args, std::string& out) {
  return RunCommand(std::string(HB_BINARY_DIR) + "/tools/rptgen/rptgen " + args + " 2>/dev/null", out);
}

std::string RptgenTest::LastLine(const std::string& out) {
  std::string text = out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

std::string RptgenTest::PdfText(const std::string& pdf, int page) {
  // -f and -l limit pdftotext to one page; page 0 leaves the range empty, so every page is
  // extracted.
  std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return Capture("pdftotext -layout" + range + " '" + pdf + "' -");
}

int RptgenTest::PdfPages(const std::string& pdf) {
  std::istringstream info(Capture("pdfinfo '" + pdf + "'"));
  std::string line;
  while (std::getline(info, line)) {
    // stoi skips the blanks after the six-character "Pages:" prefix. If no such line exists, as
    // when pdfinfo fails, the result is 0.
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  }
  return 0;
}

std::vector<std::string> RptgenTest::Symbols(const std::string& pdf, int page) {
  std::string p = std::to_string(page);
  // Renders into page.png in the current folder, overwriting the previous render. zbarimg -q then
  // prints one symbol per line.
  Capture("pdftoppm -png -r 150 -f " + p + " -l " + p + " -singlefile '" + pdf + "' page");
  std::istringstream out(Capture("zbarimg -q page.png"));
  std::vector<std::string> symbols;
  std::string line;
  while (std::getline(out, line)) symbols.push_back(line);
  return symbols;
}

std::vector<std::string> RptgenTest::Files(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory iteration order is unspecified, so names are sorted to make comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}
