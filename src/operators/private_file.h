// Files only the server's user may read: the account file and the privilege groups.
#pragma once

#include <cstddef>
#include <string>

// As fs::SaveFile (temporary file in the same folder, flushed, renamed over `path`), the
// file readable and writable by its owner only (0600) from its first byte on.
bool SavePrivateFile(const std::string& path, const std::string& bytes);

// The first `limit` bytes of a regular file (a larger file is read in part, a FIFO or a
// folder not at all). False when it cannot be read.
bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes);
