// Sending a script's HTTP request record, and the seam that lets the fuzzer run scripts
// without a network.
#pragma once

#include <string>

#include "erp/script_run.h"
#include "foundation/http_request.h"

// Sends the record (method "POST" when none is set; the body with any sets still open
// closed, so it is always one JSON object) and keeps the answer in `request.response`. An
// answer without ":" becomes "\"Response\":<answer>" so GET_VALUE can read it under Response.
// Returns libcurl's result code.
int HTTP_ScriptSendPost(ScriptRequest& request, const HttpRequestLimits& limits);

// The body with a closing "}" for each object left open (text inside strings not counted).
std::string ClosedScriptBody(const std::string& body);

// What sends a request: Curl_HTTP_Request unless a test or the fuzzer installs another.
using ScriptTransport = int (*)(const std::string& method, const std::string& content_type,
                                const std::string& authorization, const std::string& header, const std::string& url,
                                const std::string& body, std::string& response, const HttpRequestLimits& limits);
void SetScriptTransport(ScriptTransport transport);
