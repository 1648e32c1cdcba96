// Runs a shell command line as an operator would, for tests of the program's own commands.
#pragma once

#include <string>

// Runs `command` through the shell to its end; its stdout in `out`. Returns the exit code,
// -1 when it could not start or was killed.
int RunCommand(const std::string& command, std::string& out);
