// Fills the driver-repository entries of the start-up interface and the client link's
// driver lookup.
#pragma once

struct Parts;

void RegisterImaging(Parts& parts);
