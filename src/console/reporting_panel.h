// The "Reporting Configuration" panel: the report-template, label and QR editors with their
// previews and test print, the printer choices, and the browsing of earlier reports.
#pragma once

void RegisterReportingPanel();
