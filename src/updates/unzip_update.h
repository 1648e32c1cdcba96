// Unpacking of downloaded ".zip" archives.
#pragma once

#include <string>

// Unpacks every entry of the archive `archive` into `folder`, with its folders. An entry
// whose name would leave the folder (a ".." part, an absolute name, a drive letter, a link
// pointing out) is refused and logged. Each file is written through a temporary file and
// renamed into place. Returns the number of entries not unpacked, -1 when the archive
// cannot be opened.
int UnzipUpdate(const std::string& archive, const std::string& folder);
