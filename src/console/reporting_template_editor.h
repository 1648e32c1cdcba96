// The report-template editor of the reporting panel: the template being edited with its
// type, page size and rows, saved at once after every change, and its preview page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/panels.h"
#include "console/reporting_edited_template.h"
#include "reports/report_template.h"

class ReportTemplateEditor {
 public:
  ReportTemplateEditor();
  void AddFields(std::vector<PanelField>& fields);
  // Runs one of the editor's commands ("" done, else the reason nothing changed); nullopt
  // when the command or field is not the editor's.
  std::optional<std::string> Command(const std::string& command, const PanelArgs& args);
  // The preview page of the template being edited, as PNG; false when none is open.
  bool Preview(std::string& png);
  // Forgets the open template (a new server folder in tests).
  void Reset() { edited_.Reset(); }

 private:
  std::string Set(const PanelArgs& args);
  std::string SetRow(const std::string& index, const std::string& name, const std::string& value);

  EditedTemplate<ReportTemplate> edited_;
};

ReportTemplateEditor& GetReportTemplateEditor();
