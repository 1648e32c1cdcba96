#include "updates/register_updates.h"

#include "foundation/parts.h"

void RegisterUpdates(Parts&) {}
