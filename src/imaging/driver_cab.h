// Expanding one CAB file with cabextract, so that nothing it holds lands outside the folder
// it is expanded into.
#pragma once

#include <string>

// Expands the CAB at `cab` into `target` (file-system paths; `target` is made when missing).
// The files are unpacked into a fresh folder inside `target` first and moved into place only
// when cabextract succeeded; a file reported outside that folder is removed and refused, and
// a name that would replace a folder or pass through a link is refused. Every refusal and a
// failed run are logged. True when every file of the CAB is in place.
bool ExpandCabFile(const std::string& cab, const std::string& target);
