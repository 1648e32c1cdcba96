// The check of a profile's primary and fallback erasure methods: two secure methods make a
// client retry forever on a failure unless the fallback is a clear method.
#pragma once

#include "profiles/product_settings.h"

// Judges the pair held in `settings`, with the secure marks of the names as they are now
// (not as they were at the last load). Shows "Bad Fallback Configuration" when it refuses.
bool CheckFallbackMethod(const ProductSettings& settings);
