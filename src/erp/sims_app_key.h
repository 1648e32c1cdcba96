// The SIMS application key, fetched once per environment (the queue flow's test host, the
// notification's acceptance host) and kept in memory for the whole run.
#pragma once

#include <string>

// The bearer value for `host`: its kept key, else a new one fetched with the service
// account (the access token itself when the service gives no key; it is then asked again
// next time). Returns 0 with `bearer` set, 1 when the host could not be reached, -1 when
// it refused the account.
int SimsBearer(const std::string& host, std::string& bearer);
