// A Chromebook-style device log as the server writes it, for tests that need a golden log.
#pragma once

#include <string>

#include "reports/log_writer.h"

DeviceLogContent SampleLogContent();

// Byte offsets (in the LF text) that the version-2 hash overwrites with its salt.
bool IsSaltOffset(size_t offset);
