// Fills the software-update entries of the start-up interface.
#pragma once

struct Parts;

void RegisterUpdates(Parts& parts);
