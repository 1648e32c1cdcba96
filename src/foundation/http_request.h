// The one HTTPS request of the ERP, scripting and web-service code (JSON bodies over
// libcurl). Plain GETs of the server's own downloads go through the Internet access instead.
#pragma once

#include <string>

// Sends `method` (any text: GET, POST, PUT, PATCH, DELETE...) to `url` (https when it names
// no scheme) and replaces `response` with the whole answer body. Header lines: the
// content-type line for every method but GET, then `header2` and `header3` when not empty.
// The body goes with POST, PUT and PATCH. Returns libcurl's result code: 0 when an answer
// came (whatever its status), CURLE_FAILED_INIT when no request could be made. The request,
// the body and the answer are logged with passwords and tokens masked.
int Curl_HTTP_Request(const std::string& method, const std::string& content_type, const std::string& header2,
                      const std::string& header3, const std::string& url, const std::string& body,
                      std::string& response);
