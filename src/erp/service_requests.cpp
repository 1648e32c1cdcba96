#include "erp/service_requests.h"

#include <cctype>

#include "foundation/json_helpers.h"

namespace {

// Room for a bare value together with whatever follows it up to the next quote, so that
// an unquoted true is never refused as too long.
constexpr size_t kFlagCapacity = 64;

}  // namespace

std::string ServiceUrl(const std::string& host, const char* path) { return "https://" + host + path; }

std::string LoginBody(const char* user, const char* password) {
  std::string login;
  JSON_Open(login);
  JSON_AddField(login, "Username", user, 0, true);
  JSON_AddField(login, "Password", password, 0, true);
  JSON_Close(login);
  return login;
}

bool JsonFlagIsTrue(const std::string& answer, const std::string& name) {
  std::string value;
  if (JSON_GetValue(answer, name, value, kFlagCapacity) == 0 || value.compare(0, 4, "true") != 0) return false;
  return value.size() == 4 || std::isalnum(static_cast<unsigned char>(value[4])) == 0;
}
