#include "database/deferred_queue.h"

void RegisterDeferredQueue(Parts&) {}
