// The name of the PDF a report is written to, and the document identifier it carries.
#pragma once

#include <string>
#include <vector>

#include "reports/report_collection.h"
#include "reports/report_template.h"

// Four groups of 8, 6, 6 and 6 capital letters and digits joined by "-".
std::string NewDocId();

// The profile's REPORT_FILENAME expanded (REPORT_FILENAME_ONEPAGE then "_ONEPAGE" for a
// one-page template), then "_SERIAL" for each shown system and each of its devices (made
// safe as name parts), then ".pdf". Serials stop before the name would pass 240 bytes.
std::string ReportPdfName(const ReportTemplate& t, const ReportCollection& c, const std::vector<int>& systems,
                          const std::string& doc_id);
