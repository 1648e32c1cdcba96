// The peer's input: the same one-page certificate as an SVG document, with the texts as
// text, the logo as an image, and the QR code and the barcode as rectangles.
#pragma once

#include <string>

#include "reports/report_records.h"

// The SVG of the certificate of `dev` (its system `sys`), the logo at `logo_path`.
std::string SvgCertificate(const report_device_struct& dev, const report_system_struct& sys,
                           const std::string& logo_path);
