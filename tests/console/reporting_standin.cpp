// A stand-in for the page engine's preview, which these test programs link before the page
// engine exists: it leaves a trace the tests can read.
#include "reports/report_page.h"

std::string RenderReportPreviewPng(const ReportTemplate& t, int width_px) {
  return "preview of " + t.name + " type " + std::to_string(t.type) + " rows " + std::to_string(t.rows.size()) +
         " at " + std::to_string(width_px);
}
