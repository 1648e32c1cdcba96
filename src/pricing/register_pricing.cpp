#include "pricing/register_pricing.h"

#include "foundation/parts.h"

void RegisterPricing(Parts&) {}
