// Puts network boot into the program: the start-up, mode-change and shutdown entries of
// DHCP, TFTP and HTTP boot, their metric families and health check. Calling it again
// changes nothing.
#pragma once

#include "foundation/parts.h"

void RegisterNetboot(Parts& parts);
