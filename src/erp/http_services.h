// The fixed HTTPS flows of the HTTP POST ERP (Ingram, SIMS, Google Sheets through a
// sheet-to-JSON service) and the routing of HTTP_POST items to them or to a script.
#pragma once

#include <string>

// The deferred queue's work for HTTP_POST and EBAY_UPLOAD items: a queue result (0 success,
// 1 retry, -1 failure).
int ERP_Process_HTTP_POST_Request(const std::string& request, const std::string& key);

int Ingram_DeviceUpload(const std::string& request);
int SimsRefreshKey(const std::string& request);
bool Sims_System_Notification(const std::string& body);
int GoogleSheetsUpload(const std::string& request, const std::string& key);

// Whether `url` holds a service word of config/hosts.ini (INGRAM, SIMS, SHEETS); an empty
// word never matches.
bool UrlHasIngramWord(const std::string& url);
bool UrlHasSimsWord(const std::string& url);
bool UrlHasSheetsWord(const std::string& url);
