/*
 * Runs the verify-log command: each file argument is checked and printed as "path: verdict". The
 * exit status is 0 when every file is certified, 1 when any fails and 2 when no file is given.
 * VerifyOne refuses .elog files, reads the text, requires the start marker near the top, parses
 * the log into a device record and checks its certification hash against it.
 */
#include "reports/verify_log_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "reports/drive_log.h"
#include "reports/log_format.h"
#include "reports/log_text.h"
#include "reports/log_verify.h"

namespace {

// "OK", with the weaker kind of certification named, or "FAILED: " and the reason. The
// older hash and the legacy seal cover only a few lines of a log, which auditors must see.
std::string VerifyOne(const std::string& path, bool& ok) {
  ok = false;
  if (IsElogPath(path)) return "FAILED: encrypted .elog logs are not read";
  std::string text;
  if (!ReadLogText(path, text)) return "FAILED: cannot read the file";
  size_t marker = text.find(kStartedMarker);
  // The marker must start before kStartedMarkerWindow bytes, not merely appear somewhere in the
  // file.
  if (marker == std::string::npos || marker >= kStartedMarkerWindow) {
    return "FAILED: not a device log (no \"Data Erasure Started\" in its first 200 bytes)";
  }
  report_device_struct dev;
  std::vector<LogNote> notes;
  // The notes are collected but not used here; only the device record feeds the check.
  ParseDriveLog(text, false, dev, notes);
  LogCertification check = CheckLogCertification(text, dev);
  switch (check.verdict) {
    case LogVerdict::kCertified:
      ok = true;
      if (check.label == kHashLabelV1) return "OK (version 1 hash)";
      if (check.label == kHashLabelLegacy) return "OK (legacy seal)";
      return "OK";
    case LogVerdict::kNoHash:
      // An empty label means no hash line was found; otherwise a hash line was found with nothing
      // in it.
      return check.label.empty() ? "FAILED: no certification hash after the results"
                                 : "FAILED: empty certification hash";
    case LogVerdict::kMismatch:
      // A mismatch falls through to the final return, which also covers any verdict not listed
      // above.
      break;
  }
  return "FAILED: certification hash does not match the log (possible tampering)";
}

}  // namespace

int RunVerifyLog(int argc, char** argv) {
  // argv[1] is the subcommand, so files start at index 2.
  if (argc < 3) {
    std::fprintf(stderr, "Usage: hbserver verify-log FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    std::string verdict = VerifyOne(argv[i], ok);
    std::printf("%s: %s\n", argv[i], verdict.c_str());
    // Every file is still checked after a failure, and one failure fixes the status at 1.
    if (!ok) status = 1;
  }
  std::fflush(stdout);
  return status;
}
