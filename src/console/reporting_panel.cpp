/*
 * Serves the "Reporting Configuration" panel by switching among four views and routing to the
 * editors that own them. shown_view records the shown view; the fields are the view buttons, then
 * that view's fields, then the printer choices. A command first checks the view buttons, then goes
 * to each handler in turn until one returns a value. Picture requests are sent to an editor's
 * Preview by the field's key.
 */
#include "console/reporting_panel.h"

#include <atomic>

#include "console/reporting_browse.h"
#include "console/reporting_fields.h"
#include "console/reporting_label_editor.h"
#include "console/reporting_printers.h"
#include "console/reporting_qr_editor.h"
#include "console/reporting_template_editor.h"

namespace {

constexpr const char* kLayoutsGroup = "Layouts and Reports";

// These values index kViews, so the enum and the table must keep the same order.
enum View { kTemplateView, kLabelView, kQrView, kBrowseView };

struct ViewButton {
  const char* key;
  const char* label;
  const char* tooltip;
};
const ViewButton kViews[] = {
    {"show_templates", "Report Template Layout", "Edits the report templates certificates and reports are made from"},
    {"show_labels", "Label Template Layout", "Edits the label templates stickers are printed from"},
    {"show_qr", "QR Code Template Layout", "Edits the QR code templates labels take their codes from"},
    {"show_reports", "View previously generated Reports", "Lists the reports of a year and month and opens them"},
};

// An atomic, so it can be read and written without a lock.
std::atomic<int> shown_view{kTemplateView};

}  // namespace

std::vector<PanelField> ReportingPanelFields() {
  const int view = shown_view.load();
  std::vector<PanelField> fields;
  for (int v = kTemplateView; v <= kBrowseView; ++v) {
    // The button of the view already shown is disabled.
    fields.push_back(ButtonField(kViews[v].key, kViews[v].label, kLayoutsGroup, kViews[v].tooltip, v != view));
  }
  switch (view) {
    case kLabelView: GetLabelTemplateEditor().AddFields(fields); break;
    case kQrView: GetQrTemplateEditor().AddFields(fields); break;
    case kBrowseView: GetReportBrowser().AddFields(fields); break;
    default: GetReportTemplateEditor().AddFields(fields); break;
  }
  AddPrinterFields(fields);
  return fields;
}

std::string RunReportingPanelCommand(const std::string& command, const PanelArgs& args) {
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    for (int v = kTemplateView; v <= kBrowseView; ++v) {
      if (button != kViews[v].key) continue;
      shown_view = v;
      return {};
    }
  }
  // The unary `+` turns each captureless lambda into a plain function pointer, so the list has one
  // element type. The first handler that returns a value wins, and an empty string counts as a
  // value.
  for (auto* handler : {+[](const std::string& c, const PanelArgs& a) { return GetReportTemplateEditor().Command(c, a); },
                        +[](const std::string& c, const PanelArgs& a) { return GetLabelTemplateEditor().Command(c, a); },
                        +[](const std::string& c, const PanelArgs& a) { return GetQrTemplateEditor().Command(c, a); },
                        +[](const std::string& c, const PanelArgs& a) { return GetReportBrowser().Command(c, a); },
                        +[](const std::string& c, const PanelArgs& a) { return PrinterCommand(c, a); }}) {
    if (std::optional<std::string> done = handler(command, args)) return *done;
  }
  // Reached only when no handler claimed the command.
  if (command == "set") return "unknown field " + PanelArg(args, "key");
  if (command == "run") return "unknown button " + PanelArg(args, "button");
  return "unknown command " + command;
}

bool ReportingPanelPicture(const std::string& key, std::string& bytes, std::string& type) {
  type = "image/png";
  if (key == "template_preview") return GetReportTemplateEditor().Preview(bytes);
  if (key == "label_preview") return GetLabelTemplateEditor().Preview(bytes);
  if (key == "qr_preview") return GetQrTemplateEditor().Preview(bytes);
  return false;
}

void ResetReportingPanel() {
  GetReportTemplateEditor().Reset();
  GetLabelTemplateEditor().Reset();
  GetQrTemplateEditor().Reset();
  GetReportBrowser().Reset();
  shown_view = kTemplateView;
}

// shown_view holds only kTemplateView to kBrowseView, so the lookup stays within kViews.
std::string ReportingShownView() { return kViews[shown_view.load()].key; }

bool ReportingViewButton(const std::string& key) {
  for (const ViewButton& view : kViews) {
    if (key == view.key) return true;
  }
  return false;
}

void RegisterReportingPanel() {
  PanelModel model;
  model.fields = ReportingPanelFields;
  model.command = RunReportingPanelCommand;
  model.picture = ReportingPanelPicture;
  RegisterPanel(kReportingPanelName, std::move(model));
}
