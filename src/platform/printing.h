// Printing through CUPS: the queues of the CUPS server in force (CUPS_SERVER of the
// environment, else the system's), their media, and PDF jobs.
#pragma once

#include <string>
#include <vector>

struct PrinterInfo {
  std::string name;
  std::string description;
  bool is_default = false;
};

// The printers (queues) CUPS offers; empty when CUPS cannot be reached.
std::vector<PrinterInfo> ListPrinters();

// A printer's default media size in points (1/72 inch) and its printable margins; false
// when the queue has no media (a raw queue). `dpi` is the queue's default resolution, 0 when
// it names none.
struct PrinterMedia {
  double width_pt = 0, height_pt = 0;
  double left_pt = 0, right_pt = 0, top_pt = 0, bottom_pt = 0;
  int dpi = 0;
};
bool PrinterDefaultMedia(const std::string& printer, PrinterMedia& media);

// Sends the PDF file `path` to `printer` as one job titled `title` (application/pdf). Returns
// the CUPS job id, or 0 with a reason in `error`.
int PrintPdfJob(const std::string& printer, const std::string& path, const std::string& title,
                std::string& error);
