// A server folder one level inside the test folder (so that anything written outside it can
// be seen), a recording report generator, a client profile that asks for reports, and
// device logs of one system.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/hosts.h"
#include "foundation/path_template.h"
#include "platform/fs.h"
#include "profiles/product_store.h"
#include "reports/log_writer.h"
#include "sample_log.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

class GenerationTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    server_ = folder_ + "/server";
    fs::CreateDirectories(server_);
    ASSERT_EQ(::chdir(server_.c_str()), 0);
    WriteFile("config/hosts.ini", "[PROGRAMS]\nREPORT_GENERATOR = \"tools/rptgen_stub\"\n");
    // Records its arguments (whole, by a rename) and names a report as its last line.
    WriteFile("tools/rptgen_stub",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + server_ + "/argv.tmp\"\nmv \"" + server_ + "/argv.tmp\" \"" +
                  server_ + "/argv.txt\"\necho 'writing report'\necho \"" + server_ + "/made_SN1.pdf\"\n");
    ::chmod((server_ + "/tools/rptgen_stub").c_str(), 0755);
    WriteFile("made_SN1.pdf", "%PDF-1.4\n");
    LoadHosts();
    ResetProductStore();
    UpdateProductSettings([](ProductSettings& s) {
      s.report_on_completion = 1;
      s.autogenerate_template = "system.tpl";
      s.report_folder = "Reports\\Auto";
    });
  }
  void TearDown() override {
    ResetProductStore();
    TempFolderTest::TearDown();
  }

  // A certified device log "<folder>/<device>.log" of system SYS77.
  void WriteDeviceLogOf(const std::string& folder, const std::string& device) {
    DeviceLogContent c = SampleLogContent();
    c.serial = device;
    c.system_info_file = "sysinfo_SYS77.xml";
    fs::CreateDirectories(folder);
    ASSERT_EQ(WriteDeviceLog(folder + "/" + device + ".log", c), 1);
  }
  std::vector<std::string> StubArgs() {
    std::string text = ReadFile("argv.txt");
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      args.push_back(text.substr(start, end - start));
    }
    return args;
  }
  bool StubRan() { return WaitUntil([this] { return fs::Exists(server_ + "/argv.txt"); }, 30000); }
  std::string Log() { return ReadFile("HBserver.log"); }
  std::string MakorFolder() { return server_ + "/" + fs::Resolve(ExpandTemplate("logs/Makor/<YEAR>/<MONTH_STR>")); }

  std::string server_;
};
