// Expanding one CAB file with cabextract, so that nothing it holds lands outside the folder
// it is expanded into.
#pragma once

#include <string>

// Expands the CAB at `cab` into `target` (file-system paths, never resolved again; `target`
// is made when missing, and must not be a link). The files are unpacked into a fresh folder
// inside `target` first and, when cabextract succeeded, that folder's tree alone is moved
// into place: regular files and folders only, never through a link or over a folder. Only
// that folder is removed afterwards. Every refusal and a failed run are logged. True when
// every file of the CAB is in place.
bool ExpandCabFile(const std::string& cab, const std::string& target);
