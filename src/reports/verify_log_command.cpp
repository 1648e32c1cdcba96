#include "reports/verify_log_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "reports/drive_log.h"
#include "reports/log_format.h"
#include "reports/log_text.h"
#include "reports/log_verify.h"

namespace {

// Empty when the log verifies, else the reason it does not.
std::string VerifyOne(const std::string& path) {
  if (IsElogPath(path)) return "encrypted .elog logs are not read";
  std::string text;
  if (!ReadLogText(path, text)) return "cannot read the file";
  size_t marker = text.find(kStartedMarker);
  if (marker == std::string::npos || marker >= kStartedMarkerWindow) {
    return "not a device log (no \"Data Erasure Started\" in its first 200 bytes)";
  }
  report_device_struct dev;
  std::vector<LogNote> notes;
  ParseDriveLog(text, false, dev, notes);
  LogCertification check = CheckLogCertification(text, dev);
  switch (check.verdict) {
    case LogVerdict::kCertified:
      return std::string();
    case LogVerdict::kNoHash:
      return check.label.empty() ? "no certification hash after the results"
                                 : "empty certification hash";
    case LogVerdict::kMismatch:
      break;
  }
  return "certification hash does not match the log (possible tampering)";
}

}  // namespace

int RunVerifyLog(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "Usage: hbserver verify-log FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    std::string reason = VerifyOne(argv[i]);
    if (reason.empty()) {
      std::printf("%s: OK\n", argv[i]);
    } else {
      std::printf("%s: FAILED: %s\n", argv[i], reason.c_str());
      status = 1;
    }
  }
  std::fflush(stdout);
  return status;
}
