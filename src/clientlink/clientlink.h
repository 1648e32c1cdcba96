// Puts the client link into the program: its start-up and shutdown entries, its counters
// and its health check.
#pragma once

struct Parts;

// Fills the client-link entries of `parts` (network layer, supervisor and sessions,
// wait-for-testing poller, session shutdown, socket-table clean-up) and adds the poller
// to the services stopped at exit. Adds the client link's metric families and the health
// check that names "client link" while a launched supervisor does not serve.
void RegisterClientLink(Parts& parts);
