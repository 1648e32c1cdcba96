// The system label of a Chromebook run: its device log printed with the Chromebook profile's
// SYSTEM_LABEL_TEMPLATE through the label queue.
#pragma once

#include <string>

#include "chromebook/run_context.h"

// Queues the label; false when the queue refused it (logged by the queue).
bool QueueChromebookSystemLabel(const std::string& log_path, const RunContext& ctx);

// Fills the end-of-run step: the label is printed when the profile's USE_CUSTOM_SYSTEM_LABEL is on.
void ProvideChromebookLabelStep();
