// What the server receives when a device pipes a tool's output into "curl -d@-".
#pragma once

#include <string>

// curl reads the data in chunks of at most 255 bytes up to each line end, and keeps of each
// chunk the text before its first CR, LF or NUL.
std::string AsPosted(const std::string& bytes);

// A fixture file of tests/chromebook/fixtures, as it is stored and as it is posted.
std::string FixtureBytes(const std::string& name);
std::string Posted(const std::string& name);
