// Drawing labels: the value of each label element for a device and its system, the layout
// of a label template on a cairo surface, and QR codes built from QR templates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/drawing.h"
#include "reports/label_template.h"
#include "reports/report_records.h"

typedef struct _cairo cairo_t;

// A label element's value and the second line drawn below it (may be empty).
struct ElementValue {
  std::string value, second;
};

// The value of the row `row` (an element with its optional ": argument"). `fixed_sizing`
// keeps only the part after the first ":" (except for "<TEXT>"). `user_field_count` is the
// client profile's count (bounded by the device's own fields).
ElementValue LabelElementValue(const std::string& row, const report_device_struct* dev,
                               const report_system_struct* sys, bool fixed_sizing, int user_field_count);

// The element a label row holds: the first of the vocabulary occurring in it ("<USER_FIELD"
// for user fields, "<HDD_SMART_RAW__X>" when none does), and its argument after ":".
std::string LabelRowElement(const std::string& row);
std::string LabelRowArgument(const std::string& row);

// The client profile's user-field count (its user-field template; 0 without one).
int ProfileUserFieldCount();

// The QR content of a QR template for a device (text form of the template's FORMAT); the
// configured template when `template_name` is empty. False when the template is missing or
// empty.
bool QrContent(const std::string& template_name, const report_device_struct* dev, const report_system_struct* sys,
               std::string& content);
// The content text of a loaded QR template named `name` (FORMAT 2 keeps the bytes readers
// of these codes expect, though they are not well-formed XML).
std::string QrTemplateContent(const QrTemplate& t, const std::string& name, const report_device_struct* dev,
                              const report_system_struct* sys, int user_field_count);
// CreateQRFromTemplate: the content, its code, and "QR_Device_<serial>.png" (or
// "QR_sample.png") written into `folder`; false (logged) when no code could be made.
bool CreateQRFromTemplate(const std::string& template_name, const report_device_struct* dev,
                          const report_system_struct* sys, const std::string& folder, QrModules& out);

// Draws one label of `t` for the device and system on `cr`, a canvas of `width` x `height`
// dots at `dpi` (filled white first).
void DrawLabel(cairo_t* cr, int width, int height, double dpi, const LabelTemplate& t,
               const report_device_struct* dev, const report_system_struct* sys);

// The label as a one-page PDF of the label's media size (no margins) or a PNG at `dpi`,
// chosen by the extension of `path`. False with a reason when it cannot be written.
bool RenderLabelFile(const LabelTemplate& t, const report_device_struct* dev, const report_system_struct* sys,
                     double dpi, const std::string& path, std::string& error);

// `hbserver render-label TEMPLATE LOG OUT [--dpi N]`.
int RunRenderLabel(int argc, char** argv);
