/*
 * Turns rptgen's flags into an RptgenArgs and picks the mode from which of -srclogdir, -log and
 * -log2 are present: no source folder gives a device report, a source folder with -log a system
 * report, and a source folder without -log a summary.
 */
#include "rptgen_args.h"

#include <map>

const char* const kRptgenUsage =
    "usage:\n"
    "  rptgen -reportpdf -log LOG -destrptdir DIR -template T\n"
    "  rptgen -reportpdf -srclogdir SRC -log LOG [-log2 SERIAL.log] -destrptdir DIR -template T\n"
    "  rptgen -reportpdf -srclogdir SRC -destrptdir DIR -template T\n"
    "T is a report template path or name; the current folder is the server folder.\n";

// -reportpdf may repeat, but each valued flag may appear only once, so "-log a -log b" fails as
// given twice.
bool ParseRptgenArgs(int argc, char** argv, RptgenArgs& out, std::string& error) {
  bool report_pdf = false;
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "-reportpdf") {
      report_pdf = true;
      continue;
    }
    if (flag != "-log" && flag != "-log2" && flag != "-srclogdir" && flag != "-destrptdir" && flag != "-template") {
      error = "unknown argument " + flag;
      return false;
    }
    // The next argument is taken as the value whatever it is, even another flag; only an empty or
    // missing one fails.
    if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
      error = flag + " needs a value";
      return false;
    }
    if (!values.emplace(flag, argv[++i]).second) {
      error = flag + " given twice";
      return false;
    }
  }
  // Stored values are never empty, so an empty result here means the flag was absent.
  auto take = [&](const char* flag) {
    auto it = values.find(flag);
    return it == values.end() ? std::string() : it->second;
  };
  out.log = take("-log");
  out.log2 = take("-log2");
  out.src_dir = take("-srclogdir");
  out.dest_dir = take("-destrptdir");
  out.template_name = take("-template");
  if (!report_pdf || out.dest_dir.empty() || out.template_name.empty()) {
    error = "-reportpdf, -destrptdir and -template are needed";
    return false;
  }
  if (out.src_dir.empty()) {
    if (out.log.empty() || !out.log2.empty()) {
      error = "-log (and no -log2) is needed without -srclogdir";
      return false;
    }
    out.mode = RptgenMode::kDevice;
  } else if (out.log.empty()) {
    if (!out.log2.empty()) {
      error = "-log2 needs -log";
      return false;
    }
    out.mode = RptgenMode::kSummary;
  } else {
    out.mode = RptgenMode::kSystem;
  }
  return true;
}
