// Puts the report subsystem into the program: label printing (queue, thread, client and
// console requests), report generation (automatic reports, HB_CREATE_PDF, Chromebook) and the
// certificates figure for /metrics.
#pragma once

struct Parts;

void RegisterReports(Parts& parts);
void RegisterLabelPrinting(Parts& parts);
void RegisterReportGeneration(Parts& parts);
