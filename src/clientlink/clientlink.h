// Puts the client link into the program: its start-up and shutdown entries.
#pragma once

struct Parts;

// Fills the client-link entries of `parts` (network layer, supervisor and sessions,
// wait-for-testing poller, session shutdown, socket-table clean-up) and adds the poller
// to the services stopped at exit.
void RegisterClientLink(Parts& parts);
