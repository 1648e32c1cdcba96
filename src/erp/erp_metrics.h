// The ERP subsystem's figure for /metrics: uploads to the ERP in force by outcome.
#pragma once

// One upload whose outcome the dispatch learnt: `done` when the ERP took it. Only an atomic
// add: safe on any path.
void CountErpUpload(bool done);

// Adds the uploads counter (result="done" and result="failed").
void AddErpMetrics();
