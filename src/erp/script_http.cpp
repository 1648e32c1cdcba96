/*
 * Runs the HTTP command family of ".api" scripts on the run's single request. Its lines set the
 * URL, request type, content type, authorization and header, build the JSON body piece by piece,
 * send the request, read values from the response, or reset it. Each value passes through
 * ResolveScriptValue, and the request fields are cut to their lengths. A send is bounded by the
 * run's remaining time and remaining byte budget, and a reply cut at either limit stops the run.
 * Database scripts skip these lines.
 */
#include <curl/curl.h>

#include "erp/script_commands.h"
#include "erp/script_send.h"
#include "erp/script_values.h"
#include "foundation/json_helpers.h"
#include "foundation/log.h"

namespace {

// Joins the two resolved operands with one blank and cuts the result to `length`: operands
// resolving to "Bearer" and "xyz" give "Bearer xyz".
std::string Pair(ScriptRun& run, const std::string& rest, size_t length) {
  std::string first, second;
  SplitOperands(rest, first, second);
  return CutScriptText(ResolveScriptValue(run, first) + " " + ResolveScriptValue(run, second), length);
}

void ShowBody(ScriptRun& run) { run.Debug("  - Set APIPost.data to : \n" + run.request.body + "\n\n"); }

void AddValue(ScriptRun& run, const std::string& rest) {
  std::string first, second;
  SplitOperands(rest, first, second);
  // Each field is added between JSON_PrepareAdd and JSON_Close, the same pairing the close-set
  // case uses.
  JSON_PrepareAdd(run.request.body);
  JSON_AddField(run.request.body, ScriptOperandText(first), ResolveScriptValue(run, second), -1, true);
  JSON_Close(run.request.body);
  ShowBody(run);
}

void GetValue(ScriptRun& run, const std::string& rest) {
  std::string first, second;
  SplitOperands(rest, first, second);
  std::string value;
  JSON_GetValue(run.request.response, ScriptOperandText(first), value, kMaxScriptValue + 1);
  SetScriptTarget(run, ScriptOperandText(second), value);
}

void Execute(ScriptRun& run) {
  HttpRequestLimits limits;
  // The request gets only the time the run has left.
  limits.time_ms = run.RemainingMs();
  // The current response is left out of the budget because the new reply replaces it. With a 16
  // MiB limit and 3 MiB in use, 2 MiB of it the old response, the reply may take 15 MiB.
  size_t used = run.Bytes() - run.request.response.size();
  // Drops to 0 when the other data already fill the budget, rather than wrapping the unsigned
  // subtraction.
  limits.max_response = run.limits.bytes > used ? run.limits.bytes - used : 0;
  int result = HTTP_ScriptSendPost(run.request, limits);
  run.Debug("  - Sent HTTP Request\n");
  run.Debug("  - Response: \n" + run.request.response);
  // On 0 the response stands; any failure other than the two below leaves the response as received
  // and the run going.
  if (result == 0) return;
  // An answer cut at a limit is not an answer: the run ends rather than read half of it.
  if (result == CURLE_OPERATION_TIMEDOUT && run.RemainingMs() <= 0) {
    run.request.response.clear();
    run.Stop(FormatText("time limit of %lld s reached during the request", static_cast<long long>(run.limits.seconds)));
  } else if (result == CURLE_WRITE_ERROR) {
    run.request.response.clear();
    run.Stop(FormatText("size limit of %zu bytes passed by the response", run.limits.bytes));
  }
}

}  // namespace

void RunHttpLine(ScriptRun& run, int sub, const ScriptLineWords& words) {
  if (run.database) return;
  ScriptRequest& r = run.request;
  switch (sub) {
    case kHttpSetUrl:
      // Each field is cut to its own length: 255 for the URL, header and content type, 63 for the
      // request type and 2047 for authorization.
      r.url = CutScriptText(ResolveScriptValue(run, words.rest), 255);
      run.DebugF("  - Set APIPost.url to %s\n", r.url.c_str());
      break;
    case kHttpSetRequestType:
      r.request_type = CutScriptText(ResolveScriptValue(run, words.rest), 63);
      run.DebugF("  - Set APIPost.request_type to %s\n", r.request_type.c_str());
      break;
    case kHttpSetContentType: {
      std::string value = ResolveScriptValue(run, words.rest);
      // "Content-Type: " is added unless the value already holds it anywhere, so application/json
      // becomes "Content-Type: application/json".
      r.content_type =
          CutScriptText(value.find("Content-Type: ") != std::string::npos ? value : "Content-Type: " + value, 255);
      run.DebugF("  - Set APIPost.content_type to %s\n", r.content_type.c_str());
      break;
    }
    case kHttpSetAuthorization:
      r.authorization = Pair(run, words.rest, 2047);
      run.DebugF("  - Set APIPost.authorization to %s\n", r.authorization.c_str());
      break;
    case kHttpSetHeader:
      r.header = Pair(run, words.rest, 255);
      run.DebugF("  - Set APIPost.header to %s\n", r.header.c_str());
      break;
    case kHttpBodyAddOpenSet:
      JSON_PrepareAdd(r.body);
      JSON_OpenSet(r.body, ScriptOperandText(words.rest));
      break;
    case kHttpBodyAddValue:
      AddValue(run, words.rest);
      break;
    case kHttpBodyAddCloseSet:
      // Closing more sets than were opened would unbalance the body.
      if (ClosedScriptBody(r.body) == r.body) break;
      JSON_PrepareAdd(r.body);
      JSON_CloseSet(r.body, true);
      JSON_Close(r.body);
      break;
    case kHttpGetValue:
      GetValue(run, words.rest);
      break;
    case kHttpExecute:
      Execute(run);
      break;
    case kHttpFree:
      // FREE resets the URL, headers, body and response together to a fresh request.
      r = ScriptRequest();
      run.Debug("  - FREE HTTP Request\n");
      break;
    default:
      break;
  }
}
