// Puts the database subsystem into the program: connector set-up, the profile in force, the
// client link's database entries, the deferred queue, the upload steps and their figures for
// /metrics.
#pragma once

struct Parts;

void RegisterDatabase(Parts& parts);
// Profile in force at start-up ([DATABASE] DEFAULT) and the client link's profile entries.
void RegisterDatabaseProfiles(Parts& parts);
