// Puts the client profile into the program: the PXE Configuration panel's start and the
// clients' local file.
#pragma once

#include "foundation/parts.h"

void RegisterProfiles(Parts& parts);
