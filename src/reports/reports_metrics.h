// The report subsystem's figure for /metrics: PDF certificates the report generator wrote.
#pragma once

// One certificate the generator's run wrote: call it once the run ended well and its PDF
// is there, never for a run only asked for. Only an atomic add.
void CountCertificateWritten();

// Adds the certificates counter.
void AddReportsMetrics();
