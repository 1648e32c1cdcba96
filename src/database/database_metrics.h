// The database subsystem's figures for /metrics: records written to a database profile by
// outcome, and how full the server's deferred queue is.
#pragma once

// One record (a table's row) the profile's back end was asked to write: `done` when its
// statement ran, else failed. Only an atomic add: safe on any path.
void CountDatabaseUpload(bool done);

// Adds the upload counter and the deferred queue's length and oldest-age gauges (read from
// the server's queue at each scrape).
void AddDatabaseMetrics();
