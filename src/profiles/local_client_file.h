// "mervox_local.ini" in the override folder's "config": this bench's prompt values, system
// identity and operator, read by the clients next to their profile.
#pragma once

#include <string>

// The file's text (LF line ends) from the server settings and `operator_name`.
std::string FormatLocalClientINI(const std::string& operator_name);

// Writes the file (after the location or prompt windows and each operator log-in); nothing
// without an override folder. Returns false when it was not written.
bool SaveLocalClientINI();
