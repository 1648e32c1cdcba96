// Systems waiting for their web-based test results, and the poller that fetches them from
// the test web server and has their reports made.
#pragma once

#include <atomic>
#include <vector>

#include "clientlink/services.h"
#include "platform/service.h"

// Appends an entry under the list's lock (waiting 20 seconds at a time until it has it).
void AddWaitForTesting(const WaitForTestingEntry& entry);
// A copy of the list (tests and the console).
std::vector<WaitForTestingEntry> WaitForTestingList();

// Fetches the document at `path` for `entry`; stores the three results in it and sets its
// results-complete flag when all three are present (then asks for the document's deletion).
// Returns 1 when the document arrived whole, else 0.
int HTTP_ParseWebBasedTestData(const std::string& path, WaitForTestingEntry& entry, int index);

// One round of the poller over the list: entries whose document arrived get their report
// and leave the list. The HTTP requests and reports run without the list's lock.
void PollWaitForTesting(const std::atomic<bool>& stop);

// The poller: a round every 10 seconds until stopped. StartWaitForTesting starts it once.
Service& WaitForTestingPoller();
void StartWaitForTesting();
