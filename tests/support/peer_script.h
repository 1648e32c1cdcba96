// Runs a bash peer script of the source tree (the namespace tests) against the built server.
#pragma once

#include <string>

// Runs `script` (a path below the source tree) with HBSERVER set to the built server, and
// expects it to end with 0 within 170 s; its output is shown when it does not. Skips the
// test when not run as root (network namespaces need it).
void RunPeerScript(const std::string& script);
