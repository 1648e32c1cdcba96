// Script_GetUserFields with a bound on how long the operator is asked.
#pragma once

#include <cstdint>

#include "erp/script_engine.h"

// As Script_GetUserFields; the prompt window is shown again only while `time_ms` last (and
// a few rounds at most, so that a console nobody answers cannot hold the run). Returns -1,
// changing nothing, when the operator never confirmed with every field filled.
int Script_GetUserFields(ScriptDevice& device, int64_t time_ms);
