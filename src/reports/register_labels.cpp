/*
 * Wires label printing into the program: the parts' thread starter runs the label print thread,
 * client print-label requests go onto the print queue, and the thread becomes a service.
 */
#include "clientlink/services.h"
#include "foundation/parts.h"
#include "reports/label_printing.h"
#include "reports/print_thread.h"
#include "reports/register_reports.h"

void RegisterLabelPrinting(Parts& parts) {
  parts.start_label_thread = [] { LabelPrintThread().Start(); };
  // The client's ":::N" after the path is the request's label type.
  GetClientLinkServices().print_label = [](const std::string& folder, const std::string& file, int command,
                                           int type_or_copies) {
    QueuePrintRequest(folder, file, command, type_or_copies, "", 0);
  };
  AddService(parts, LabelPrintThread());
}
