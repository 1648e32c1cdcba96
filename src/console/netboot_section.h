// Publishes the network-boot part of the server panel (servers, settings, client list and
// the operator's commands) and the network ports report of the Help menu.
#pragma once

void RegisterNetbootSection();
