// The profile in force: one model at a time, published as an immutable snapshot. A loader
// builds a new model and swaps it in; a writer takes one snapshot at its start and keeps it
// for the whole system, so a switch never mixes two profiles inside one upload.
#pragma once

#include <memory>
#include <string>

#include "database/table_model.h"

// The model in force; null before any profile was loaded.
std::shared_ptr<const DatabaseModel> ActiveDatabase();
// Loads a profile (name or path, found as LoadDatabaseConfig finds it) and makes it the one
// in force. Loads are serialised ("Waiting on DatabaseBusy\n" while another runs). Returns 1
// when loaded; 0 leaves the previous model in force.
int LoadActiveDatabase(const std::string& name);
// Makes a model built in memory the one in force (the panel's edits; tests).
void SetActiveDatabase(std::shared_ptr<const DatabaseModel> model);
// The model of profile `name`: the one in force when it is that profile (file name without
// ".ini" compared ignoring case), else that profile loaded from the "Database" folder and
// put in force; folders in `name` are ignored. Null when it cannot be loaded. What client
// buffers, queries and the Chromebook upload use.
std::shared_ptr<const DatabaseModel> DatabaseForProfile(const std::string& name);
