// Binds the client link's network-boot entries (PXE suspension, snapshot client look-up,
// the status line's server texts) to the DHCP servers' records.
#pragma once

struct ClientLinkServices;

void LinkNetbootServices(ClientLinkServices& services);
