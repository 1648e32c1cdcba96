#include "imaging/register_imaging.h"

#include "foundation/parts.h"

void RegisterImaging(Parts&) {}
