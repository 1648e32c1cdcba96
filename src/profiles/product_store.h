// The one client profile in force: published as an immutable snapshot that any thread may
// hold, loaded from and saved to the active profile file. Loads, saves and edits take one
// lock in turn and never go on without it; a save asked for while one runs is written
// right after it, so the file always ends up holding the last edit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "profiles/product_settings.h"

// The record in force. The snapshot never changes; a load, save or edit publishes a new one.
std::shared_ptr<const ProductSettings> GetProductSettings();

// Applies `change` to a copy of the record in force and publishes the copy (callers save
// afterwards). Waits for a running load or save.
void UpdateProductSettings(const std::function<void(ProductSettings&)>& change);

// The active profile path ("[PXE_CONFIG]" DEFAULT of the server settings) and its change.
std::string ActiveProfilePath();
void SetActiveProfilePath(const std::string& path);

// Reads the active profile into the record. `type` 0 also checks the sentinel
// "config/misc.ini". Returns 0 when the file was read, 1 when it is empty, missing or
// unreadable (the record then keeps its values). Saving is allowed afterwards either way.
// The profile-loaded steps run once the load is done.
int LoadProductINI(int type);

// The operator chose another profile: marks the sequences for rebuilding, applies
// ResetProductDefaults and loads the active profile, all under the one lock so that no
// save can write the reset values in between. Returns LoadProductINI's result.
int ReloadChosenProfile();

// Writes the record to the active profile (".backup" copy first, then the file, then the
// server copy "config\mervox.ini"). Refused (false) before the first load has finished.
// Returns at once when another thread is saving; that save then writes again.
bool SaveProductINI();

// Blocks until no save is running or pending.
void WaitForProductSaves();

// Runs `work` while no load, save or edit can run (a byte copy of the active file).
void WithProfileFileLocked(const std::function<void()>& work);

// Back to the start-up state: default record, nothing loaded (a fresh server; tests).
void ResetProductStore();
