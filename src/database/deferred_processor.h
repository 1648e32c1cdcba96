// Deferred_Processor: works through the queue one entry at a time, with the retries, error
// records and the keeping of undelivered database buffers the queue promises.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "database/deferred_queue.h"
#include "database/deferred_waiting.h"
#include "platform/service.h"

constexpr int kDeferredAttempts = 5;
constexpr int64_t kDeferredRetryMs = 5000;
constexpr int64_t kDeferredHoldMs = 30000;

using DeferredWorkFunction = std::function<int(const DeferredEntry&)>;

// Runs until `stop` is set, waking every `period_ms` (scaled as Sleep is) to work on what
// waits, and tells GetDeferredWork().settled of each entry it is done with. Logs
// "Deferred_Processor - cleanup and exit" when it ends.
void Deferred_Processor(DeferredQueue& queue, const DeferredWorkFunction& work, int64_t period_ms,
                        const std::atomic<bool>& stop);

// Up to kDeferredAttempts attempts while they give Connection Error (only the first when not
// `retried`), kDeferredRetryMs apart with "DBUpload retry N" after each wait. The last
// result, or nothing when `stop` cut a wait short.
std::optional<int> AttemptWithRetries(const std::function<int()>& attempt, bool retried,
                                      const std::atomic<bool>& stop);

// One attempt at an entry's work, by kind.
int RunDeferredWork(const DeferredEntry& entry);

// The wake-up period the NEW_QUEUE setting selects (0 and 1: the quick one).
int64_t DeferredWakePeriodMs(int new_queue);

// The server's processor on the server's queue.
Service& DeferredProcessorService();
