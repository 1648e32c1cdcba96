// Reading the system-information document ("sysinfo_%s.xml", written by the clients and by
// the server) into a system record: identity, processing data, components, batteries and
// the testing status. The document is read as text by tag, as it is written by hand.
#pragma once

#include <string>

#include "reports/report_records.h"

// The value of the first `tag` (written with its brackets, "<System_SKU>") that starts in
// [from, to): the text after the tag (one LF right after it skipped) up to the next "<",
// blanks trimmed, cut to `width` (and to the 511-character copy area). Empty when absent.
std::string TagValue(const std::string& text, const std::string& tag, size_t width,
                     size_t from = 0, size_t to = std::string::npos);

struct SystemXmlOptions {
  bool memory_serial_numbers = false;  // the client profile's MEMORY_SERIAL_NUMBERS tweak
};

// Fills `sys` from the document text (its serial and result are left alone).
void ReadSystemXml(const std::string& xml, report_system_struct& sys,
                   const SystemXmlOptions& options = SystemXmlOptions());

// Fills the testing status. With `live_serial` (the system now on the bench) the document
// must describe that system: otherwise logs the mismatch and returns 0. Returns 1 when read.
int LoadTestingStatus(const std::string& xml, TestingStatus& status,
                      const std::string* live_serial = nullptr);
