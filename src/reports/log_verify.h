// Checking a device log against the certification value stored at its end.
#pragma once

#include <string>

#include "reports/report_records.h"

enum class LogVerdict {
  kCertified,  // the stored value matches the log
  kNoHash,     // no certification label, or an empty value
  kMismatch,   // the log was changed after it was certified
};

struct LogCertification {
  LogVerdict verdict = LogVerdict::kNoHash;
  std::string label;     // the certification label found, empty when none
  std::string stored;    // the value stored in the log (at most 63 characters)
  std::string computed;  // the value recomputed from the text (the stored one for a matching seal)
};

// Finds the certification label after the results line and recomputes its value from the
// text-mode view `text`; `dev` supplies serial, method and result code for the legacy seal.
LogCertification CheckLogCertification(const std::string& text, const report_device_struct& dev);

// Sets the record's stored hash and its certified or modified flag; a mismatch appends
// " (Modified)" to the result text. Returns the verdict for the caller's notes.
LogVerdict VerifyDeviceLog(const std::string& text, report_device_struct& dev);

constexpr const char* kTamperNote =
    "This drive log doesn't match the Certification Hash. Possible tampering!";
constexpr const char* kNotCertifiedNote = "This drive log status is not Software-Certified.";
