// QR codes built from QR templates: the content text in the template's format, its code, and
// the picture written next to the reports.
#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "profiles/user_field_template.h"
#include "reports/label_draw.h"
#include "reports/label_pieces.h"

namespace {

// Light modules around the symbol so that a reader of the picture file finds it.
constexpr int kQuietModules = 4;
// Picture side in pixels without the quiet zone; modules are scaled by whole pixels to come near
// it.
constexpr int kPictureSide = 240;

std::string ConfiguredTemplate(const report_device_struct* dev) {
  auto profile = GetProductSettings();
  return dev != nullptr ? profile->qr_template : profile->system_qr_template;
}

bool WriteQrPicture(const QrModules& qr, const std::string& path) {
  // For a 25-module symbol the scale is 240 / 25 = 9, so the picture is (25 + 2 * 4) * 9 = 297
  // pixels a side; symbols wider than 240 modules use a scale of 1.
  int scale = std::max(1, kPictureSide / std::max(1, qr.side));
  int side = (qr.side + 2 * kQuietModules) * scale;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  DrawQr(cr, qr, kQuietModules * scale, kQuietModules * scale, qr.side * scale);
  cairo_destroy(cr);
  std::string bytes;
  // Cairo streams the PNG through AppendToString into `bytes`, so the file is written in one
  // SaveFile call, and only when encoding succeeded.
  bool ok = cairo_surface_write_to_png_stream(surface, AppendToString, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  // Labels of one device drawn at once (print and preview) each replace the file whole.
  return ok && fs::SaveFile(path, bytes);
}

// The template's content text; `t` receives the template.
bool BuildContent(const std::string& template_name, const report_device_struct* dev,
                  const report_system_struct* sys, std::string& content, QrTemplate& t) {
  // An empty name picks the device template when a device record is given and the system template
  // otherwise.
  std::string name = template_name.empty() ? ConfiguredTemplate(dev) : template_name;
  WriteLogF(0, "CreateQRFromTemplate:  load template  %s\n", name.c_str());
  // A template with no elements counts as missing, so no empty code is produced.
  if (name.empty() || !LoadQRTemplate(name, t) || t.elements.empty()) {
    WriteLogF(0, "CreateQRFromTemplate:  empty/missing template  %s\n", name.c_str());
    return false;
  }
  content = QrTemplateContent(t, name, dev, sys, ProfileUserFieldCount());
  return true;
}

}  // namespace

std::string QrTemplateContent(const QrTemplate& t, const std::string& name, const report_device_struct* dev,
                              const report_system_struct* sys, int user_field_count) {
  std::string content;
  if (t.format == kQrXml) {
    content += "<?xml version=\"1.0\" encoding=\"utf-8\"?> \n\n";
    content += FormatText("<Label Template=\"%s\"> \n", name.c_str());
    content += "<label_fields> \n";
  }
  // Each element gives a value and a second part, joined by a blank in every format; CSV ends
  // every element with a comma, the last one included, and the plain format ends each with a line
  // end.
  for (size_t i = 0; i < t.elements.size(); ++i) {
    const std::string& element = t.elements[i];
    ElementValue v = LabelElementValue(element, dev, sys, false, user_field_count);
    if (t.format == kQrCsv) {
      content += v.value + " " + v.second + ",";
    } else if (t.format == kQrXml) {
      // The element number is its 0-based position in the template.
      content += FormatText("  <element=\"%d\" name=\"%s\" value=\"%s %s\"  /> \n", static_cast<int>(i),
                            element.c_str(), v.value.c_str(), v.second.c_str());
    } else {
      content += v.value + " " + v.second + "\n";
    }
  }
  if (t.format == kQrXml) content += "</label_fields> \n\n";
  return content;
}

int ProfileUserFieldCount() {
  std::vector<UserFieldRecord> fields;
  // When the user-field template cannot be loaded the count is 0.
  if (!LoadUserFields(State().override_folder, GetProductSettings()->user_fields_template, fields)) return 0;
  return static_cast<int>(fields.size());
}

bool QrContent(const std::string& template_name, const report_device_struct* dev, const report_system_struct* sys,
               std::string& content) {
  QrTemplate t;
  // The template is local and dropped; only the content text reaches the caller.
  return BuildContent(template_name, dev, sys, content, t);
}

bool CreateQRFromTemplate(const std::string& template_name, const report_device_struct* dev,
                          const report_system_struct* sys, const std::string& folder, QrModules& out) {
  std::string content;
  QrTemplate t;
  if (!BuildContent(template_name, dev, sys, content, t)) return false;
  if (!EncodeQr(content, out)) {
    WriteLogF(0, "CreateQRFromTemplate:  can not encode %zu bytes\n", content.size());
    return false;
  }
  std::string dir = fs::Resolve(folder);
  fs::CreateDirectories(dir);
  // A device template with a device record is named after the device; anything else is a
  // sample.
  std::string file = dev != nullptr && t.type == 0 ? "QR_Device_" + fs::CleanNamePart(dev->serial) + ".png" : "QR_sample.png";
  // An empty resolved folder falls back to the current folder.
  std::string path = (dir.empty() ? std::string(".") : dir) + "/" + file;
  // A picture that cannot be written is only logged; the call still returns true with `out`
  // holding the encoded modules.
  if (!WriteQrPicture(out, path)) WriteLogF(0, "CreateQRFromTemplate: Can not create %s input file\n", path.c_str());
  return true;
}
