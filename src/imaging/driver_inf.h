// Reading an INF file: its manufacturer and the hardware IDs of its models sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/driver_record.h"

// A manufacturer as one folder name: separators and ':' become "_", a name of dots only
// becomes as many "_", and none gives "Unknown".
std::string ManufacturerFolderName(const std::string& manufacturer);

// Parses the text of an INF (8-bit, or UTF-16LE after an FF FE mark) into `record`, whose
// INF path is already set (used in the "No Manufacturer" log line).
void ParseDriverInfText(const std::string& bytes, DriverRecord& record);

// Reads the INF at `path` (a file-system path) and appends its record: INF path from the
// first "WIM\drivers" on with `reindex`, else `inf_path_text`; the package time given;
// to-copy 1. False, nothing appended, when the file cannot be read or is empty.
bool ParseDriverInf(const std::string& path, const std::string& inf_path_text, int64_t package_time,
                    bool reindex, std::vector<DriverRecord>& records);
