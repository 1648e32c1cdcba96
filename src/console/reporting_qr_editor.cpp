#include "console/reporting_qr_editor.h"

#include <cairo.h>

#include "console/reporting_fields.h"
#include "console/reporting_sample.h"
#include "foundation/log.h"
#include "reports/drawing.h"
#include "reports/label_draw.h"

namespace {

constexpr const char* kNoTemplate = "(choose a QR code template)";
constexpr const char* kQrGroup = "QR Code Template";
constexpr const char* kElementsGroup = "QR Code Elements";
constexpr const char* kPreviewGroup = "Preview";
constexpr size_t kElementSize = 32;
// The editor's preview side, as the code is drawn for the operator.
constexpr int kPreviewSide = 240;

const std::vector<std::string> kTypeNames{"Device", "System"};
const std::vector<std::string> kFormatNames{"Text", "CSV", "XML"};

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string QrPng(const std::string& content, int side) {
  QrModules qr;
  if (!EncodeQr(content, qr)) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Four modules of quiet zone on each side, as readers expect.
  const double module = static_cast<double>(side) / (qr.side + 8);
  DrawQr(cr, qr, 4 * module, 4 * module, qr.side * module);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(surface, AppendPng, &png);
  cairo_surface_destroy(surface);
  return png;
}

QrTemplateEditor& GetQrTemplateEditor() {
  static QrTemplateEditor editor;
  return editor;
}

void QrTemplateEditor::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
  template_ = {};
  selected_ = -1;
  version_.clear();
}

void QrTemplateEditor::AddFields(std::vector<PanelField>& fields) {
  bool open;
  QrTemplate t;
  int selected;
  std::string version;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open = open_;
    t = template_;
    selected = selected_;
    version = version_;
  }
  fields.push_back(ChoiceField("qr_file", "Template", kQrGroup, TemplateFiles(TemplateKind::kQr), open ? t.name : "", kNoTemplate,
                               "The QR code template to edit, from the QRTemplates folder"));
  PanelField type = MakePanelField("qr_type", "Record", kQrGroup, FieldKind::kChoice,
                                   open ? std::to_string(t.type) : "-1", "Whose values the code holds");
  type.choices = kTypeNames;
  PanelField format = MakePanelField("qr_format", "Text form", kQrGroup, FieldKind::kChoice,
                                     open ? std::to_string(t.format) : "-1",
                                     "Text: one line per element; CSV: a comma after each; XML: one element each");
  format.choices = kFormatNames;
  type.enabled = format.enabled = open;
  fields.push_back(type);
  fields.push_back(format);
  PanelField save_as = ButtonField("qr_save_as", "Save As...", kQrGroup,
                                   "Saves the QR template under a new name and goes on editing that one", open);
  save_as.prompt = "Save the QR code template as";
  fields.push_back(save_as);
  if (!open) {
    fields.push_back(MakePanelField("qr_hint", "No QR code template open", kQrGroup, FieldKind::kNotice,
                                    "Choose a QR code template above. Every change is saved at once."));
    return;
  }

  PanelField list = MakePanelField("qr_elements", "Elements, in the order the code holds them", kElementsGroup,
                                   FieldKind::kTable, selected < 0 ? std::string() : std::to_string(selected));
  list.columns = {"#", "Element"};
  for (size_t i = 0; i < t.elements.size(); ++i) {
    list.rows.push_back({std::to_string(i + 1), t.elements[i]});
    list.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(list);
  const bool chosen = selected >= 0 && selected < static_cast<int>(t.elements.size());
  PanelField element = MakePanelField("qr_element", "Element", kElementsGroup, FieldKind::kText,
                                      chosen ? t.elements[selected] : "", "One of the QR elements (at most 32 characters)");
  element.choices = QrElements();
  element.enabled = chosen;
  fields.push_back(element);
  fields.push_back(ButtonField("qr_add", "Add Element", kElementsGroup, "Adds an element at the end of the list"));
  fields.push_back(ButtonField("qr_delete", "Delete Element", kElementsGroup, "Removes the chosen element", chosen));

  std::string content;
  bool sampled;
  const bool has_content = SampleContent(content, sampled);
  std::string shown = has_content ? content : "The template has no elements: no code is made.";
  if (!sampled) {
    shown = std::string("No sample device: with the log ") + kSampleLogPath +
            " in the override folder the elements show its values.\r\n" + shown;
  }
  fields.push_back(MakePanelField("qr_content", "What the code holds for the sample device", kPreviewGroup,
                                  FieldKind::kNotice, shown));
  fields.push_back(MakePanelField("qr_preview", "The QR code for the sample device", kPreviewGroup, FieldKind::kPicture,
                                  has_content ? version : std::string()));
}

std::optional<std::string> QrTemplateEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "qr_open") return Open(PanelArg(args, "file"));
  if (command == "qr_element") return SetElement(PanelArg(args, "index"), PanelArg(args, "element"));
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    if (button == "qr_add") {
      std::string count;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        count = std::to_string(template_.elements.size());
      }
      return SetElement(count, "<HDD_SN_TEXT>");
    }
    if (button == "qr_delete") return DeleteElement();
    if (button == "qr_save_as") return SaveAs(PanelArg(args, "argument"));
    return std::nullopt;
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == "qr_file") {
    std::string open_name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_) open_name = template_.name;
    }
    std::string file;
    if (!ChosenEntry(TemplateFiles(TemplateKind::kQr), open_name, kNoTemplate, value, file)) {
      return std::string("No such template.");
    }
    return file.empty() ? std::string() : Open(file);
  }
  if (key == "qr_type" || key == "qr_format") return SetChoice(key, value);
  if (key == "qr_elements") {
    std::lock_guard<std::mutex> lock(mutex_);
    int index = -1;
    if (!value.empty() && (!open_ || !ParseCount(value, static_cast<int>(template_.elements.size()) - 1, index))) {
      return std::string("No such element.");
    }
    selected_ = index;
    return std::string();
  }
  if (key == "qr_element") {
    std::string index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      index = std::to_string(selected_);
    }
    return SetElement(index, value);
  }
  return std::nullopt;
}

std::string QrTemplateEditor::Open(const std::string& file) {
  if (!PlainFileName(file)) return "Choose a template of the QRTemplates folder.";
  QrTemplate loaded;
  if (!LoadQRTemplate(file, loaded)) return "The QR code template " + file + " could not be loaded.";
  std::lock_guard<std::mutex> lock(mutex_);
  template_ = std::move(loaded);
  if (template_.name.empty()) template_.name = file;
  open_ = true;
  selected_ = -1;
  version_ = NextPictureVersion();
  return {};
}

std::string QrTemplateEditor::Commit(const QrTemplate& changed) {
  if (!SaveQRTemplate(changed.name, changed)) {
    WriteLog("QR template editor: " + changed.name + " could not be saved\n", 1);
    return "The QR code template " + changed.name + " could not be saved; nothing was changed.";
  }
  template_ = changed;
  version_ = NextPictureVersion();
  return {};
}

std::string QrTemplateEditor::SetChoice(const std::string& key, const std::string& value) {
  int number = 0;
  if (!ParseCount(value, key == "qr_type" ? 1 : 2, number)) return "No such choice.";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return "Open a QR code template first.";
  QrTemplate changed = template_;
  (key == "qr_type" ? changed.type : changed.format) = number;
  return Commit(changed);
}

std::string QrTemplateEditor::SetElement(const std::string& index_text, const std::string& element) {
  if (element.empty() || !QuotableText(element)) return "An element is a text without double quotes.";
  if (element.size() > kElementSize) return "An element holds at most 32 characters.";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return "Open a QR code template first.";
  int index = -1;
  if (!ParseCount(index_text, static_cast<int>(template_.elements.size()), index)) return "No such element.";
  QrTemplate changed = template_;
  if (index == static_cast<int>(changed.elements.size())) changed.elements.push_back(element);
  else changed.elements[index] = element;
  std::string error = Commit(changed);
  if (error.empty()) selected_ = index;
  return error;
}

std::string QrTemplateEditor::DeleteElement() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || selected_ < 0 || selected_ >= static_cast<int>(template_.elements.size())) {
    return "Choose an element first.";
  }
  QrTemplate changed = template_;
  changed.elements.erase(changed.elements.begin() + selected_);
  std::string error = Commit(changed);
  if (error.empty() && selected_ >= static_cast<int>(changed.elements.size())) {
    selected_ = static_cast<int>(changed.elements.size()) - 1;
  }
  return error;
}

std::string QrTemplateEditor::SaveAs(const std::string& name) {
  if (!PlainFileName(name) || name.size() > 64) return "A template name is a file name without a folder.";
  QrTemplate t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return "Open a QR code template first.";
    t = template_;
  }
  const std::string file = WithExtension(name, ".qrt");
  t.name = file;
  if (!SaveQRTemplate(file, t)) return "The QR code template " + file + " could not be saved.";
  return Open(file);
}

bool QrTemplateEditor::SampleContent(std::string& content, bool& sampled) {
  sampled = false;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || template_.elements.empty()) return false;
    name = template_.name;
  }
  ReportCollection collection;
  const SampleRecords sample = LoadSampleRecords(collection);
  sampled = sample.device != nullptr;
  const bool made = QrContent(name, sample.device, sample.system, content);
  FreeCollection(&collection);
  return made && !content.empty();
}

bool QrTemplateEditor::Preview(std::string& png) {
  std::string content;
  bool sampled;
  if (!SampleContent(content, sampled)) return false;
  png = QrPng(content, kPreviewSide);
  return !png.empty();
}
