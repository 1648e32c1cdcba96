// The process's own families for /metrics: when it started and how many log writes failed.
#pragma once

// Adds the families (once the program is put together; again replaces them).
void RegisterFoundationMetrics();
