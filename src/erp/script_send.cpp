/*
 * Sends a script's request record through a replaceable transport function. Any JSON objects the
 * body leaves open are closed first, and a bare answer is labelled so later lines can read it.
 */
#include "erp/script_send.h"

#include <atomic>

#include "foundation/json_helpers.h"

namespace {

int CurlTransport(const std::string& method, const std::string& content_type, const std::string& authorization,
                  const std::string& header, const std::string& url, const std::string& body, std::string& response,
                  const HttpRequestLimits& limits) {
  return Curl_HTTP_Request(method, content_type, authorization, header, url, body, response, limits);
}

// Atomic, so installing a transport on one thread and sending on another don't race.
std::atomic<ScriptTransport> transport{CurlTransport};

}  // namespace

void SetScriptTransport(ScriptTransport replacement) { transport = replacement ? replacement : CurlTransport; }

std::string ClosedScriptBody(const std::string& body) {
  int open = 0;
  bool in_string = false;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (in_string) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{') {
      ++open;
    } else if (c == '}' && open > 0) {
      --open;
    }
  }
  // For {"a":{"b":1 two objects stay open and two closings are added; a stray closing brace with
  // nothing open is ignored.
  if (open == 0) return body;
  std::string closed = body;
  for (; open > 0; --open) JSON_CloseSet(closed, true);
  return closed;
}

int HTTP_ScriptSendPost(ScriptRequest& request, const HttpRequestLimits& limits) {
  if (request.request_type.empty()) request.request_type = "POST";
  int result = transport.load()(request.request_type, request.content_type, request.authorization, request.header,
                                request.url, ClosedScriptBody(request.body), request.response, limits);
  // An answer of 42 becomes "Response":42; an empty one becomes "Response":.
  if (request.response.find(':') == std::string::npos) request.response = "\"Response\":" + request.response;
  return result;
}
