// Puts network boot into the program: the start-up, mode-change and shutdown entries.
#pragma once

#include "foundation/parts.h"

void RegisterNetboot(Parts& parts);
