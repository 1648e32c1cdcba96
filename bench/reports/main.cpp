// reports_bench: one-page certificates per second made by rptgen against rsvg-convert
// making the same page from SVG (texts, logo, QR code and barcode as shapes), one process
// per document on each side, in one run; prints both rates and their ratio. Then the time
// and peak memory of rptgen's summary of a 1,000-device log folder (targets: 60 s, 200 MiB).
//
// Usage: reports_bench [--certs N] [--devices M]   (N = 40, M = 1000)
//   Works in a fresh folder under /tmp, removed at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "reports/jpeg_fixture.h"
#include "reports/log_writer.h"
#include "reports/report_collection.h"
#include "reports/report_template.h"
#include "reports/sample_log.h"
#include "reports/sysinfo_fixture.h"
#include "svg_certificate.h"

// Passed to posix_spawnp so each child inherits this process's environment, including the PATH
// used to find rsvg-convert by name.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A status of -1 covers a spawn that failed, a wait that failed and a child that did not exit
// normally, such as one killed by a signal; peak_kib stays 0 unless the wait succeeded.
struct RunResult {
  int status = -1;
  long peak_kib = 0;
};

// Runs `argv` to its end, its output discarded; the child's peak resident memory.
RunResult Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers stay valid only while the caller's `argv` lives, which lasts through the whole
  // spawn and wait; the final nullptr is the terminator posix_spawnp requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 1 is reopened on /dev/null, so its standard output is dropped while
  // standard error still reaches the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  RunResult r;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, so `usage` describes this one child; on Linux ru_maxrss is in
    // kilobytes, which is why the field is named peak_kib.
    if (::wait4(pid, &status, 0, &usage) == pid) {
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      r.peak_kib = usage.ru_maxrss;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Writes `count` certified logs into `folder`, `per_system` devices to a system.
std::vector<std::string> WriteLogs(const std::string& folder, int count, int per_system) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    DeviceLogContent c = SampleLogContent();
    char serial[32];
    std::snprintf(serial, sizeof serial, "SN%06d", i);
    c.serial = serial;
    // Example with per_system 4: i = 7 gives SN000007 on system SYS1, "64 GB" because 7 % 3 is 1,
    // and "Failed!" because 7 % 7 is 0.
    c.system_serial = "SYS" + std::to_string(i / per_system);
    c.system_info_file = "sysinfo_" + c.system_serial + ".xml";
    c.capacity = i % 3 == 0 ? "500 GB" : "64 GB";
    c.result_word = i % 7 == 0 ? "Failed!" : "Passed!";
    std::string xml = folder + "/" + c.system_info_file;
    // Each system's XML is written once; later devices of the same system reuse the existing file.
    if (!std::filesystem::exists(xml)) fs::SaveText(xml, kStructuredSysinfo);
    paths.push_back(folder + "/" + c.serial + ".log");
    // A result other than 1 is only reported: the path is still returned, so the later run sees
    // the missing log.
    if (WriteDeviceLog(paths.back(), c) != 1) std::fprintf(stderr, "cannot write %s\n", paths.back().c_str());
  }
  return paths;
}

void SaveTemplate(const std::string& name, int type, std::vector<TemplateRow> rows) {
  ReportTemplate t;
  t.type = type;
  t.rows = std::move(rows);
  fs::SaveText("ReportTemplates/" + name + ".tpl", FormatReportTemplate(t));
}

}  // namespace

int main(int argc, char** argv) {
  int certs = 40, devices = 1000;
  // Options are read in pairs; an unknown key or a trailing lone argument is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--certs") == 0) certs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--devices") == 0) devices = std::atoi(argv[i + 1]);
  }
  std::string rptgen = std::string(HB_BINARY_DIR) + "/tools/rptgen/rptgen";
  char folder_template[] = "/tmp/reports_bench.XXXXXX";
  std::string folder = ::mkdtemp(folder_template);
  // Every relative path from here on (images, ReportTemplates, logs, out) resolves inside the
  // fresh folder.
  std::filesystem::current_path(folder);
  WriteTestJpeg("images/zpx_logo_rotated.jpg", 300, 160);
  for (const char* made : {"ReportTemplates", "svg", "out/svg"}) std::filesystem::create_directories(made);
  SaveTemplate("cert", kReportDeviceOnePage,
               {{"<TITLE>", "Acme Recycling", 0},
                {"<TITLE2>", "Certified Data Sanitization", 0},
                {"<DEVICE_FIELD>", "<HDD_SN>", 0},
                {"<DEVICE_FIELD>", "<HDD_MODEL>", 0},
                {"<DEVICE_FIELD>", "<HDD_CAPACITY>", 0},
                {"<DEVICE_FIELD>", "<ERASURE_RESULTS>", 0},
                {"<DEVICE_FIELD>", "<HDD_SN_BARCODE>", 0}});
  SaveTemplate("summary", kReportDeviceTable,
               {{"<TITLE>", "Monthly Summary", 0},
                {"<ERASURE_STATISTICS>", "<ERASURE_STATISTICS_NOGRADES_NO3RD>", 0},
                {"<DEVICE_FIELD>", "<HDD_SN>", 0},
                {"<DEVICE_FIELD>", "<HDD_MFG>", 0},
                {"<DEVICE_FIELD>", "<HDD_MODEL>", 0},
                {"<DEVICE_FIELD>", "<HDD_CAPACITY>", 0},
                {"<DEVICE_FIELD>", "<ERASURE_RESULTS>", 0},
                {"<DEVICE_FIELD>", "<ERASURE_DATE>", 0}});
  // One device per system, so every certificate has its own system and sysinfo file.
  std::vector<std::string> logs = WriteLogs("logs/certs", certs, 1);

  // The peer's documents, made beforehand: only the drawing is timed.
  std::string logo = folder + "/images/zpx_logo_rotated.jpg";
  for (size_t i = 0; i < logs.size(); ++i) {
    ReportCollection c;
    if (LoadDriveLog(&c, logs[i], true) <= 0) return 1;
    // Building the SVG is done here, before the clock starts, so the peer's timing holds only the
    // conversion to PDF.
    fs::SaveText("svg/" + std::to_string(i) + ".svg", SvgCertificate(*c.devices[0], *c.systems[1], logo));
  }

  int failures = 0;
  Clock::time_point start = Clock::now();
  for (const std::string& log : logs) {
    // A nonzero status counts as a failure, including -1 from a spawn that never ran.
    failures += Run({rptgen, "-reportpdf", "-log", log, "-destrptdir", "out/certs", "-template", "cert"}).status != 0;
  }
  double ours = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < logs.size(); ++i) {
    std::string n = std::to_string(i);
    failures += Run({"rsvg-convert", "-f", "pdf", "-o", "out/svg/" + n + ".pdf", "svg/" + n + ".svg"}).status != 0;
  }
  double peer = Seconds(start);
  // Each rate is documents per second over the whole loop, process start-up included; a ratio
  // above 1 means rptgen was faster.
  double our_rate = certs / ours, peer_rate = certs / peer;
  std::printf("certificates: rptgen %.1f/s, rsvg-convert %.1f/s, ratio %.2f (%d each, one process per document)\n",
              our_rate, peer_rate, our_rate / peer_rate, certs);

  // Four devices per system, so the default 1000 devices share 250 systems.
  WriteLogs("logs/month", devices, 4);
  start = Clock::now();
  RunResult summary =
      Run({rptgen, "-reportpdf", "-srclogdir", "logs/month", "-destrptdir", "out/summary", "-template", "summary"});
  double took = Seconds(start);
  failures += summary.status != 0;
  // The peak belongs to the rptgen child alone, converted from KiB to MiB by dividing by 1024.
  std::printf("summary of %d devices: %.2f s (target 60 s), peak %.1f MiB (target 200 MiB)\n", devices, took,
              summary.peak_kib / 1024.0);

  // Leaves the folder before removing it, so the process no longer works inside a deleted
  // directory.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  if (failures > 0) std::printf("%d runs failed\n", failures);
  return failures == 0 ? 0 : 1;
}
