// The label-template editor of the reporting panel: the sticker's size, margins, sizing and
// its two columns of rows with their alignment and bold style, saved at once after every
// change; its preview for the sample device and the test print.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/panels.h"
#include "console/reporting_edited_template.h"
#include "reports/label_template.h"

class LabelTemplateEditor {
 public:
  LabelTemplateEditor();
  void AddFields(std::vector<PanelField>& fields);
  // "" done, else the reason nothing changed; nullopt when the command is not the editor's.
  std::optional<std::string> Command(const std::string& command, const PanelArgs& args);
  // The label drawn for the sample device at printer resolution, as PNG.
  bool Preview(std::string& png);
  void Reset() { edited_.Reset(); }

 private:
  std::string SetSetting(const std::string& key, const std::string& value);
  std::string SetRow(int column, const std::string& index, const std::string* text, const int* style);
  std::string ChangeStyle(const std::string& key, const std::string& value);
  std::string TestPrint();

  EditedTemplate<LabelTemplate> edited_;
};

LabelTemplateEditor& GetLabelTemplateEditor();

// The horizontal choice (0 Left, 1 Right, 2 Center), the vertical one (0 Top, 1 Bottom,
// 2 Center) and bold, read from and written into a row's style bits.
int StyleAlignment(int style);
int StyleVAlignment(int style);
int StyleWith(int style, int alignment, int valignment, bool bold);
