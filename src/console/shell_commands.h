// The menu commands this subsystem carries out itself (exit, modes, documents, support
// pages, version, start-up launch, the client-build downloads) and the greyed items.
#pragma once

// Registers the commands with the shell and sets the initial grey states.
void RegisterShellCommands();
