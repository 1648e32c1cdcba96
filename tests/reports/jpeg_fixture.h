// A small JPEG for tests and benchmarks that need a logo or a picture.
#pragma once

#include <string>

// Writes a `width` x `height` JPEG at `path` (folders made): white with a black block.
bool WriteTestJpeg(const std::string& path, int width, int height);
