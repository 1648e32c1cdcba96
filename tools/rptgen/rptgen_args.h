// The report generator's command lines: one device, one system, or a summary of a folder.
#pragma once

#include <string>

enum class RptgenMode { kDevice, kSystem, kSummary };

struct RptgenArgs {
  RptgenMode mode = RptgenMode::kDevice;
  std::string log, log2, src_dir, dest_dir, template_name;
};

// Reads the flags in any order. False (with the reason) for a line that is not one of
// the three forms; the caller prints the usage.
bool ParseRptgenArgs(int argc, char** argv, RptgenArgs& out, std::string& error);

extern const char* const kRptgenUsage;
