// The installer that replaces the server's files and restarts it: [PROGRAMS] INSTALLER of
// "config/hosts.ini", run with the arguments "-relaunch" and the server's own binary.
#pragma once

// Logs "Launching Setup to install program updates\n" and the command, and starts the
// installer (posix_spawn, argv only). False, logged, when none is configured or it cannot
// be started. The caller ends the process afterwards.
bool RunInstaller();
