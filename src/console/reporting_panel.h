// The "Reporting Configuration" panel: the report-template, label and QR editors with their
// previews and test print, the printer choices, and the browsing of earlier reports.
#pragma once

#include <string>
#include <vector>

#include "console/panels.h"

constexpr const char* kReportingPanelName = "Reporting Configuration";

// The panel's fields: the layout buttons, the shown editor (or the report browser), then the
// printer choices.
std::vector<PanelField> ReportingPanelFields();
// Runs a command of the panel: "set", "run", and the editors' own commands
// ("template_open", "template_set", "template_row", ...). "" or the reason nothing changed.
std::string RunReportingPanelCommand(const std::string& command, const PanelArgs& args);
// The PNG of a preview field ("template_preview", "label_preview", "qr_preview").
bool ReportingPanelPicture(const std::string& key, std::string& bytes, std::string& type);
// Closes every editor and shows the report-template editor (a new server folder in tests).
void ResetReportingPanel();
// The key of the layout button whose view is shown ("show_templates", ... "show_reports").
std::string ReportingShownView();
// True for the keys of the layout buttons, which switch the shown view.
bool ReportingViewButton(const std::string& key);

void RegisterReportingPanel();
