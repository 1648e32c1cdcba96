// hbserver run-script and check-script: a test run of one script, and the faults of files.
#pragma once

int RunScriptCommand(int argc, char** argv);
int CheckScriptCommand(int argc, char** argv);
