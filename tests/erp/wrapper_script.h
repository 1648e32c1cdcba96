// The Makor wrapper as the tests run it: a shell script that writes its arguments, one per
// "[...]", and the text of "canned.txt" (when present) to the wrapper's day log; the argument
// lines also go to "wrapper-args.txt", which outlives the log.
#pragma once

#include <string>

// Writes the script to "tools/makor-wrapper.sh" under `folder` and returns the hosts.ini
// lines that configure it ("[PROGRAMS]" with MAKOR_WRAPPER).
std::string InstallWrapperScript(const std::string& folder);
