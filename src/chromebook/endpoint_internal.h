// What the endpoint's files share: the device requests, the slot timer's pass, the
// web-results poll, the end-of-run threads and the panel's texts.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "chromebook/endpoint_waits.h"
#include "platform/http_front.h"

constexpr const char* kChromebookPanel = "Chromebook Configuration";

// Answers one request of a device: GET a script, POST a report, anything else 503.
void AnswerDevice(const HttpRequest& request, const HttpReply& reply, DelayQueue& waits);

// One pass of the slot timer: slots, status line, slot list, end-of-run launches.
void RunSlotTimerPass(const std::string& server_ip);

// One round of the web-results poller over the slots that await manual-test results.
void PollWebResults(const std::atomic<bool>& stop);

// Whether an end-of-run thread of slot `index` still works.
bool EndOfRunRunning(int index);
// Asks every end-of-run thread to stop and waits up to `timeout` for them.
bool StopEndOfRunThreads(std::chrono::milliseconds timeout);

// The panel's texts, kept for ChromebookStatusLine and ChromebookSlotList.
void SetChromebookStatus(const std::string& text);
void SetChromebookSlotList(std::vector<std::string> lines);

// Lets the system monitor look up the run of an address.
void ProvideChromebookSessions();
