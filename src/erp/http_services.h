// The fixed HTTPS flows of the HTTP POST ERP (Ingram, SIMS, Google Sheets through a
// sheet-to-JSON service) and the routing of HTTP_POST items to them or to a script.
#pragma once

#include <string>

// The deferred queue's work for HTTP_POST and EBAY_UPLOAD items: a queue result (0 success,
// 1 retry, -1 failure).
int ERP_Process_HTTP_POST_Request(const std::string& request, const std::string& key);

// The flows that return an int give queue results too: 1 when the service could not be
// reached, -1 when it refused.

// The client's request carries the token placeholder, which the service's token replaces.
int Ingram_DeviceUpload(const std::string& request);
// Only fetches the test environment's application key (the request is just logged).
int SimsRefreshKey(const std::string& request);
// Sends `body` to the acceptance environment; true when the service reports success.
// `serial` names the system in the error lines; without it, the body's
// System_Serial_Number does.
bool Sims_System_Notification(const std::string& body);
bool Sims_System_Notification(const std::string& body, const std::string& serial);
// POSTs a request that holds System_Serial_Number to the active database profile's URL;
// any other updates the row of serial `key` with PATCH.
int GoogleSheetsUpload(const std::string& request, const std::string& key);

// Whether `url` holds a service word of config/hosts.ini (INGRAM, SIMS, SHEETS); an empty
// word never matches.
bool UrlHasIngramWord(const std::string& url);
bool UrlHasSimsWord(const std::string& url);
bool UrlHasSheetsWord(const std::string& url);
