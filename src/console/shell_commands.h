// The menu commands this subsystem carries out itself (exit, modes, documents, version,
// start-up launch) and the greyed items.
#pragma once

// Registers the commands with the shell and sets the initial grey states.
void RegisterShellCommands();
