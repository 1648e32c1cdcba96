/*
 * Looks for the certification label after the results line, recomputes the value its version calls
 * for, and records the outcome on a device record through VerifyDeviceLog.
 */
#include "reports/log_verify.h"

#include "reports/cert_hash.h"
#include "reports/log_format.h"
#include "reports/log_scan.h"

LogCertification CheckLogCertification(const std::string& text, const report_device_struct& dev) {
  LogCertification check;
  size_t results = text.find(kResultsLabel);
  if (results == std::string::npos) return check;
  // Labels are tried in this order and the first one present after the results line wins, even
  // when another label stands earlier.
  for (const char* label : {kHashLabelV1, kHashLabelV2, kHashLabelLegacy}) {
    size_t at = text.find(label, results);
    if (at == std::string::npos) continue;
    check.label = label;
    size_t end = LineEnd(text, at);
    size_t colon = text.find(':', at);
    if (colon != std::string::npos && colon + 1 < end) {
      // The value starts two characters past the colon, skipping ": ", so "Label : abc" gives
      // "abc"; KeepWidth caps it at 63 characters.
      check.stored = KeepWidth(text.substr(colon + 2, end - colon - 2), 64);
    }
    break;
  }
  if (check.stored.empty()) return check;
  if (check.label == kHashLabelV1) {
    check.computed = LogHashV1OfText(text);
  } else if (check.label == kHashLabelV2) {
    check.computed = LogHashV2OfText(text);
  } else if (CheckLegacyLogSeal(text, dev.serial, dev.method, dev.result_code, check.stored)) {
    check.computed = check.stored;
  }
  check.verdict = check.computed == check.stored ? LogVerdict::kCertified : LogVerdict::kMismatch;
  return check;
}

LogVerdict VerifyDeviceLog(const std::string& text, report_device_struct& dev) {
  LogCertification check = CheckLogCertification(text, dev);
  dev.stored_hash = check.stored;
  dev.certified = check.verdict == LogVerdict::kCertified;
  if (check.verdict == LogVerdict::kMismatch) {
    dev.modified = true;
    dev.result_text = KeepWidth(dev.result_text + " (Modified)", 32);
  }
  return check.verdict;
}
