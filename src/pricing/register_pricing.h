// Puts market pricing into the program: the deferred queue's MARKET_QUERY work and the
// Chromebook end-of-run step.
#pragma once

struct Parts;

void RegisterPricing(Parts& parts);
