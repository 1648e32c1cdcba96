// The label print queue (a ring of 300 requests) and its printing thread, which loads each
// request's device log, draws the label and sends one CUPS job per copy to LABEL_PRINTER.
#pragma once

#include <string>

constexpr int kPrintLabel = 109;
constexpr int kPrintReport = 110;
constexpr int kPrintQueueSize = 300;

// QueuePrintRequest: adds a request (folder, file name, command, label type or copies,
// template name or "", extra). False when the queue is full or closed.
bool QueuePrintRequest(const std::string& folder, const std::string& file, int command, int type_or_copies,
                       const std::string& template_name, int extra);

// GenerateLabel: refuses ".elog" files, splits the expanded path and queues a label request.
bool GenerateLabel(const std::string& log_path, const std::string& template_name, int label_type);

// The label editor's test print: the sample device log of the override folder
// ("config/S4UNNF1NA14280.log") with the template being edited. False when nothing was queued.
bool TestPrintLabel(const std::string& template_name, int label_type);

// Requests waiting now.
int PrintQueueCount();
