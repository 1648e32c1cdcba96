// Stands in for CUPS printing until it is merged: every job is refused.
#include "platform/printing.h"

int PrintPdfJob(const std::string&, const std::string&, const std::string&, std::string& error) {
  error = "printing stand-in";
  return 0;
}
