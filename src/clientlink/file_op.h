// The client's file copy (HB_FILE_OP COPYFILE): from the override folder share into the
// folders clients may write, never over the server's settings, boot tree or programs.
#pragma once

#include <optional>
#include <string>

// Where a client's copy may land: `text` is taken relative to the server folder (`..`
// steps allowed) and must end below the override folder or below one of the server
// folder's data folders (logs, reports, labels, Database, Temp; names ignore case).
// Gives the file-system path, or nothing for any other place, a drive letter, an
// absolute path, the folder itself, or a symbolic link that leads out of that folder.
std::optional<std::string> FileOpDestination(const std::string& server_folder, const std::string& override_folder,
                                             const std::string& text);

// Runs one HB_FILE_OP on its data. Only COPYFILE does anything: the source is relative to
// the override folder, the destination is checked by FileOpDestination. A refused copy is
// logged with both paths; a failed one with "COPYFILE error %d" and the system error.
void FileOp(const std::string& data);
