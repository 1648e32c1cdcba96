// Stand-ins for the page engine, label drawing and label printing, which these test programs
// link before those parts exist: each leaves a trace the tests can read.
#include <fstream>

#include "reports/label_draw.h"
#include "reports/label_printing.h"
#include "reports/report_page.h"

std::string RenderReportPreviewPng(const ReportTemplate& t, int width_px) {
  return "preview of " + t.name + " type " + std::to_string(t.type) + " rows " + std::to_string(t.rows.size()) +
         " at " + std::to_string(width_px);
}

bool RenderLabelFile(const LabelTemplate& t, const report_device_struct*, const report_system_struct*, double dpi,
                     const std::string& path, std::string&) {
  std::ofstream(path, std::ios::binary) << "label " << t.name << " at " << dpi;
  return true;
}

bool QrContent(const std::string& template_name, const report_device_struct*, const report_system_struct*,
               std::string& content) {
  content = "content of " + template_name;
  return true;
}

std::vector<std::string> test_prints;
bool TestPrintLabel(const std::string& template_name, int label_type) {
  test_prints.push_back(template_name + " " + std::to_string(label_type));
  return true;
}
