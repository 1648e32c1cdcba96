// The QR-template editor of the reporting panel: the kind of record and the text form a QR
// code holds and its list of elements, saved at once after every change; its preview shows
// the content and the code for the sample device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/panels.h"
#include "console/reporting_edited_template.h"
#include "reports/label_template.h"

class QrTemplateEditor {
 public:
  QrTemplateEditor();
  void AddFields(std::vector<PanelField>& fields);
  // "" done, else the reason nothing changed; nullopt when the command is not the editor's.
  std::optional<std::string> Command(const std::string& command, const PanelArgs& args);
  // The QR code of the sample device, as PNG.
  bool Preview(std::string& png);
  void Reset() { edited_.Reset(); }

 private:
  std::string SetElement(const std::string& index, const std::string& element);
  // The content the code holds for the sample device; false when there is none. `sampled`
  // tells whether the sample device was there to take values from.
  bool SampleContent(std::string& content, bool& sampled);

  EditedTemplate<QrTemplate> edited_;
};

QrTemplateEditor& GetQrTemplateEditor();

// The QR code of `content` as a PNG `side` pixels square with a quiet zone; "" when it
// cannot be encoded.
std::string QrPng(const std::string& content, int side);
