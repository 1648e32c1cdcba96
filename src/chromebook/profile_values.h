// The Chromebook profile: the values of "PXE/<PXE_PROFILE>.PXE" that runs and the panel use,
// with the condition file and user-field template it names.
#pragma once

#include <string>
#include <vector>

#include "chromebook/run_context.h"

// Reads profile `name` under the override folder. The condition categories of `loaded` are
// kept while the profile names the same condition file; a missing file leaves its values empty.
ChromebookProfile ReadChromebookProfile(const std::string& override_folder, const std::string& name,
                                        const ChromebookProfile& loaded);

// Reads the profile of the settings in force and makes it the one runs use.
void LoadChromebookProfile();

// The "Cosmetic Grading" button needs REQUIRE_CONDITION_INPUT and a condition file; the
// "User Fields" button a user-field template.
bool CosmeticGradingAvailable(const ChromebookProfile& profile);
bool UserFieldsAvailable(const ChromebookProfile& profile);

// The names (without extension) of the "*.pxe" files of the override folder's "PXE" folder.
std::vector<std::string> ChromebookProfileNames(const std::string& override_folder);
