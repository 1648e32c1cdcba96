// One request of the print queue: the device log loaded into a private collection, the
// template chosen by label type, the label drawn into a PDF, one CUPS job per copy.
#pragma once

#include "reports/print_queue.h"

// The title every label job carries.
constexpr const char* kLabelJobTitle = "MERVOX Label";

// Prints `request` (`number` names it in the log). Failures are logged; the caller goes on
// with the next request.
void PrintQueuedRequest(const PrintRequest& request, int number);
