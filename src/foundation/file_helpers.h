// Folder trees, file sizes and the purge of old files.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Creates every missing folder of `path` (Windows or Linux form) from the top down.
// True when the folder exists afterwards.
bool MakeDirectories(const std::string& path);

// Size of the file in bytes; 0 for a missing file as well as an empty one.
uint64_t GetFileSize64(const std::string& path);

// Deletes the files of `folder` whose name contains `pattern` (every file when it is
// empty) and, unless `before` is -1, whose last write is earlier than `before` (seconds
// since 1970). Subfolders whose name has no '.' are entered when `recurse` is set; links
// are never followed. Returns 1 when the folder could be read and every deletion worked.
int PurgeFiles(const std::string& folder, const std::string& pattern, std::time_t before, bool recurse);
