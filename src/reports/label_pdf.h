// The PDF a label job sends: on a queue with media, one page of that media with the label in
// its printable area; on a queue without media (raw), one page of the label's own size,
// without margins, at 203 dpi.
#pragma once

#include <string>

#include "reports/label_template.h"
#include "reports/report_records.h"

constexpr double kLabelPrinterDpi = 203;

bool WriteLabelPdfForPrinter(const std::string& printer, const LabelTemplate& t, const report_device_struct* dev,
                             const report_system_struct* sys, const std::string& path, std::string& error);
