// Puts the client profile into the program: the PXE Configuration panel's start.
#pragma once

#include "foundation/parts.h"

void RegisterProfiles(Parts& parts);
