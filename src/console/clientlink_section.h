// Publishes the client-link part of the server panel: the session status and whether the
// sessions accept clients.
#pragma once

void RegisterClientLinkSection();
