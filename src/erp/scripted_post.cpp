// The scripted POST: a client leaves a request file, the server sends it and leaves the
// answer beside it for the client to collect.
#include <curl/curl.h>

#include <cstdio>

#include "erp/script_engine.h"
#include "erp/script_send.h"
#include "foundation/json_helpers.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr int kRequestWaitS = 5;

// The item names a file: only a plain name may, or "..\..\config\x" would read, delete and
// write files anywhere the server can.
bool IsPlainItem(const std::string& item) {
  if (item.empty() || item == "." || item == ".." || item.find("..") != std::string::npos) return false;
  for (unsigned char c : item) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::string ScriptsFolder(const char* which) {
  const std::string& override_folder = State().override_folder;
  return (override_folder.empty() ? std::string("scripts\\") : override_folder + "\\scripts\\") + which;
}

bool WaitForRequest(const std::string& path, std::string& text) {
  for (int second = 0;; ++second) {
    if (fs::ReadFile(path, text)) return true;
    if (second >= kRequestWaitS) return false;
    Sleep(1000);
  }
}

std::string Member(const std::string& text, const char* name, size_t capacity) {
  std::string value;
  JSON_GetValue(text, name, value, capacity);
  return value;
}

}  // namespace

int ScriptedHttpPost(const std::string& item) {
  if (!IsPlainItem(item)) {
    WriteLogF(1, "Scripted HTTP POST: the item %s is not a plain name; nothing sent\n", item.c_str());
    return -1;
  }
  std::string request_text = ScriptsFolder("request") + "\\" + item + ".json";
  std::string path = fs::Resolve(request_text);
  std::string text;
  if (!WaitForRequest(path, text)) {
    WriteLogF(1, "Could not open JSON request: %s\n", request_text.c_str());
    return -1;
  }
  ScriptRequest request;
  request.url = Member(text, "url", 256);
  std::string content_type = Member(text, "content_type", 256);
  if (!content_type.empty() && content_type.find("Content-Type: ") == std::string::npos) {
    content_type = "Content-Type: " + content_type;
  }
  request.content_type = content_type;
  request.authorization = Member(text, "authorization", 2048);
  request.body = Member(text, "data", text.size() + 2);
  request.request_type = "POST";
  int result = HTTP_ScriptSendPost(request, HttpRequestLimits());
  if (result != CURLE_OK) return 1;
  // The request is deleted once sent, so that a failed send can be retried from it.
  ::remove(path.c_str());
  std::string folder = fs::Resolve(ScriptsFolder("response"));
  fs::CreateDirectories(folder);
  if (!fs::SaveFile(folder + "/" + item + ".json", request.response)) {
    WriteLogF(1, "Could not write JSON response: %s\n", item.c_str());
    return -1;
  }
  return 0;
}
