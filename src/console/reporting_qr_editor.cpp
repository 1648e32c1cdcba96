/*
 * Edits a QR code template and shows what its code holds for the sample device. AddFields builds
 * the type and format choices, the element table, the chosen element and the preview from one
 * Snapshot of edited_. Command checks each argument and then edits inside edited_.Change, which
 * passes the template and the chosen row. SampleContent makes the code's text from the sample
 * records, and both the fields and Preview call it. QrPng encodes that text and draws it with
 * cairo into a PNG held in memory.
 */
#include "console/reporting_qr_editor.h"

#include <cairo.h>

#include <algorithm>

#include "console/reporting_sample.h"
#include "reports/drawing.h"
#include "reports/label_draw.h"

namespace {

constexpr const char* kQrGroup = "QR Code Template";
constexpr const char* kElementsGroup = "QR Code Elements";
constexpr const char* kPreviewGroup = "Preview";
constexpr size_t kElementSize = 32;
// The editor's preview side, as the code is drawn for the operator.
constexpr int kPreviewSide = 240;

const std::vector<std::string> kTypeNames{"Device", "System"};
const std::vector<std::string> kFormatNames{"Text", "CSV", "XML"};

// Cairo's write callback appends each chunk to the string passed as `closure`, and reports success
// for every chunk.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Returns an empty string when the content cannot be encoded. The module size divides the side
// among the code's modules plus the eight quiet-zone modules. With side 240 and a 21-module code,
// each module is 240 / 29 ≈ 8.28 px, the code starts at ≈ 33.1 px and is ≈ 173.8 px wide.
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

QrTemplateEditor::QrTemplateEditor()
    : edited_({TemplateKind::kQr, ".qrt", "QR code template", "(choose a QR code template)", LoadQRTemplate,
               SaveQRTemplate}) {}

void QrTemplateEditor::AddFields(std::vector<PanelField>& fields) {
  // Read once, so all the fields below agree on the template and the chosen element.
  const auto [open, t, column, selected, version] = edited_.Snapshot();
  fields.push_back(edited_.FileField("qr_file", kQrGroup, "The QR code template to edit, from the QRTemplates folder"));
  // A closed template shows "-1", so nothing is chosen.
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

  // Computed each time the fields are built, from the same SampleContent that Preview uses.
  std::string content;
  bool sampled;
  const bool has_content = SampleContent(content, sampled);
  std::string shown = has_content ? content : "The template has no elements: no code is made.";
  // For a template with no elements, SampleContent returns before loading the sample, so `sampled`
  // stays false and the no-sample note is shown as well.
  if (!sampled) {
    shown = std::string("No sample device: with the log ") + kSampleLogPath +
            " in the override folder the elements show its values.\r\n" + shown;
  }
  fields.push_back(MakePanelField("qr_content", "What the code holds for the sample device", kPreviewGroup,
                                  FieldKind::kNotice, shown));
  // An empty version when there is no content.
  fields.push_back(MakePanelField("qr_preview", "The QR code for the sample device", kPreviewGroup, FieldKind::kPicture,
                                  has_content ? version : std::string()));
}

std::optional<std::string> QrTemplateEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "qr_open") return edited_.Open(PanelArg(args, "file"));
  if (command == "qr_element") return SetElement(PanelArg(args, "index"), PanelArg(args, "element"));
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    // The index equals the element count, so SetElement appends "<HDD_SN_TEXT>".
    if (button == "qr_add") return SetElement(std::to_string(edited_.Snapshot().t.elements.size()), "<HDD_SN_TEXT>");
    if (button == "qr_delete") {
      // After the erase, the same position stays chosen, or the new last one. Removing the only
      // element gives -1.
      return edited_.Change([](QrTemplate& t, int&, int& row) {
        if (row < 0 || row >= static_cast<int>(t.elements.size())) return std::string("Choose an element first.");
        t.elements.erase(t.elements.begin() + row);
        row = std::min(row, static_cast<int>(t.elements.size()) - 1);
        return std::string();
      });
    }
    if (button == "qr_save_as") return edited_.SaveAs(PanelArg(args, "argument"));
    return std::nullopt;
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == "qr_file") return edited_.ChooseFile(value);
  if (key == "qr_type" || key == "qr_format") {
    int number = 0;
    // The limits 1 and 2 are the last positions of kTypeNames and kFormatNames.
    if (!ParseCount(value, key == "qr_type" ? 1 : 2, number)) return std::string("No such choice.");
    return edited_.Change([&](QrTemplate& t, int&, int&) {
      (key == "qr_type" ? t.type : t.format) = number;
      return std::string();
    });
  }
  if (key == "qr_elements") {
    return edited_.Choose([&](const QrTemplate& t, int&, int& row) { return ChooseRow(value, t.elements.size(), row); });
  }
  // With no element chosen, the index text is "-1", which ParseCount rejects.
  if (key == "qr_element") return SetElement(std::to_string(edited_.Snapshot().row), value);
  return std::nullopt;
}

// Checks the element before calling Change. The index may be at most the element count, where the
// element is appended. The edited element then becomes the chosen row.
std::string QrTemplateEditor::SetElement(const std::string& index_text, const std::string& element) {
  if (element.empty() || !QuotableText(element)) return "An element is a text without double quotes.";
  if (element.size() > kElementSize) return "An element holds at most 32 characters.";
  return edited_.Change([&](QrTemplate& t, int&, int& row) {
    int index = -1;
    if (!ParseCount(index_text, static_cast<int>(t.elements.size()), index)) return std::string("No such element.");
    if (index == static_cast<int>(t.elements.size())) t.elements.push_back(element);
    else t.elements[index] = element;
    row = index;
    return std::string();
  });
}

// Returns false for a closed template or one with no elements, and for empty content. QrContent is
// given the template's name, not the element list held here.
bool QrTemplateEditor::SampleContent(std::string& content, bool& sampled) {
  sampled = false;
  const auto v = edited_.Snapshot();
  if (!v.open || v.t.elements.empty()) return false;
  ReportCollection collection;
  const SampleRecords sample = LoadSampleRecords(collection);
  sampled = sample.device != nullptr;
  // The collection is freed only after QrContent has written the text into `content`.
  const bool made = QrContent(v.t.name, sample.device, sample.system, content);
  FreeCollection(&collection);
  return made && !content.empty();
}

// Fails when there is no content or when QrPng cannot encode it.
bool QrTemplateEditor::Preview(std::string& png) {
  std::string content;
  bool sampled;
  if (!SampleContent(content, sampled)) return false;
  png = QrPng(content, kPreviewSide);
  return !png.empty();
}
