// Where the ERP settings files live: the "Config" folder of the override folder, where the
// clients read them too ("Config" of the server folder when there is no override folder).
#pragma once

#include <string>

// The path text of `name` in that folder, e.g. "...\MERVO_override\Config\erp.ini".
std::string ErpConfigFilePath(const std::string& name);
// Saves `text` (the file's bytes, as the Format functions give them in CR LF) whole and
// atomically as that file, making the folder when it is missing. False when it could not be written; the old file is then untouched.
bool SaveErpConfigFile(const std::string& name, const std::string& text);
