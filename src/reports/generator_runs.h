// Report generator runs nobody waits for (the automatic report, HB_CREATE_PDF): each starts
// at once, and one service reaps them and counts the certificate of each run that ended
// with 0 and left the PDF it named.
#pragma once

#include <string>
#include <vector>

#include "platform/service.h"

// Starts the generator with `argv` (argv[0] an absolute path; a ".bat" script runs with sh)
// and returns without waiting; false (logged) when it could not start. Starts the service on
// first use; after the service was stopped a run is still started, reaped in the background
// and not counted.
bool ReportGeneratorStart(const std::vector<std::string>& argv);

// The service that reaps the runs (on the list stopped at exit). Runs still going when it
// stops are left to end on their own, uncounted.
Service& ReportGeneratorRuns();

// The last line of a generator's output: where it says it put the report.
std::string LastOutputLine(const std::string& output);
