// The HTTPS trust every libcurl request of the server shares: the system's certificate
// authorities plus the CA_BUNDLE of "config/hosts.ini".
#pragma once

#include <curl/curl.h>

#include <string>

// Whether libcurl's global set-up succeeded; the first call makes it, before any handle.
bool CurlLibraryReady();

// Makes `curl` verify peers (and host names) against the system's authorities and the
// extra bundle. `bundle_path` receives the bundle's file path and must outlive the
// handle's transfers. A bundle that cannot be read is logged and leaves the system's trust.
void ApplyTlsTrust(CURL* curl, std::string& bundle_path);
