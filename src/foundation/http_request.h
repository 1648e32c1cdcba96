// The one HTTPS request of the ERP, scripting and web-service code (JSON bodies over
// libcurl). Plain GETs of the server's own downloads go through the Internet access instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bounds of one request: the transfer is cut once `time_ms` have passed, and an answer of
// more than `max_response` bytes is cut off. Either ends the request with libcurl's code
// (CURLE_OPERATION_TIMEDOUT, CURLE_WRITE_ERROR).
struct HttpRequestLimits {
  int64_t time_ms = 120000;
  size_t max_response = SIZE_MAX;
};

// Sends `method` (any text: GET, POST, PUT, PATCH, DELETE...) to `url` (https when it names
// no scheme) within `limits` and replaces `response` with the whole answer body. Header
// lines: the content-type line for every method but GET, then `header2` and `header3` when
// not empty. The body goes with POST, PUT and PATCH. Returns libcurl's result code: 0 when
// an answer came (whatever its status), CURLE_FAILED_INIT when no request could be made. The
// request, the body and the answer are logged with passwords and tokens masked.
int Curl_HTTP_Request(const std::string& method, const std::string& content_type, const std::string& header2,
                      const std::string& header3, const std::string& url, const std::string& body,
                      std::string& response, const HttpRequestLimits& limits = HttpRequestLimits());

// As Curl_HTTP_Request, for answers that are themselves a secret (an application key): the
// answer is logged as "****".
int Curl_HTTP_RequestHidingAnswer(const std::string& method, const std::string& content_type,
                                  const std::string& header2, const std::string& header3, const std::string& url,
                                  const std::string& body, std::string& response);
