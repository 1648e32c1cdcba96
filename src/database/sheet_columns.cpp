/*
 * Finds a sheet profile's column names by fetching one row from the sheet-to-JSON service and
 * reading the keys of its first object with a small scanner. Ask sends a GET with the optional
 * API-key header and "?_limit=1". SheetColumnNames repeats the request until a row arrives.
 * FirstRowKeys walks the answer with ReadString and SkipValue, which advance one shared index past
 * strings and values.
 */
#include "database/sheet_columns.h"

#include "database/attribute_file.h"
#include "foundation/http_request.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/clock.h"

namespace {

// Longer keys are cut, so a 200-character key keeps its first 127 characters.
constexpr size_t kNameCapacity = 127;
// An error object never turns into rows however often it is asked for.
constexpr int kMaxRetries = 5;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void SkipSpace(const std::string& s, size_t& i) {
  while (i < s.size() && IsSpace(s[i])) ++i;
}

// Reads the string starting at the quote s[i]; leaves i after the closing quote. False when
// the text ends first.
bool ReadString(const std::string& s, size_t& i, std::string& out) {
  out.clear();
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      if (e == '"' || e == '\\' || e == '/') {
        out += e;
      } else {
        out += '\\';
        out += e;
      }
    } else {
      out += c;
    }
  }
  return false;
}

// Skips one value (string, number, literal, object or array); leaves i at the character
// after it. False when the text ends first.
bool SkipValue(const std::string& s, size_t& i) {
  // depth counts open brackets, so commas and closing brackets inside a nested object or array
  // don't end the value. A closing bracket at depth 0 belongs to the enclosing object and is left
  // for the caller.
  int depth = 0;
  std::string ignored;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      if (!ReadString(s, i, ignored)) return false;
      if (depth == 0) return true;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      if (depth == 0) return true;
      if (--depth == 0) {
        ++i;
        return true;
      }
    }
    if (depth == 0 && c == ',') return true;
    ++i;
  }
  return false;
}

std::string Ask(const DatabaseProfile& profile) {
  std::string response;
  Curl_HTTP_Request("GET", "Content-Type: application/json", SheetApiKeyHeader(profile), "",
                    profile.server + "?_limit=1", "", response);
  return response;
}

}  // namespace

std::string SheetApiKeyHeader(const DatabaseProfile& profile) {
  return profile.json_key_name.empty() ? std::string() : profile.json_key_name + ": " + profile.json_key_value;
}

std::vector<std::string> FirstRowKeys(const std::string& json, size_t limit) {
  std::vector<std::string> keys;
  size_t i = json.find('{');
  if (i == std::string::npos) return keys;
  ++i;
  std::string key;
  while (keys.size() < limit) {
    SkipSpace(json, i);
    if (i >= json.size() || json[i] != '"' || !ReadString(json, i, key)) break;
    keys.push_back(key.size() > kNameCapacity ? key.substr(0, kNameCapacity) : key);
    SkipSpace(json, i);
    if (i >= json.size() || json[i] != ':') break;
    ++i;
    SkipSpace(json, i);
    if (!SkipValue(json, i)) break;
    SkipSpace(json, i);
    if (i >= json.size() || json[i] != ',') break;
    ++i;
  }
  return keys;
}

int SheetColumnNames(const DatabaseProfile& profile, std::vector<std::string>& names) {
  // Without the Sheets service word, no request is made and the result is 0.
  if (!HasServiceWord(profile.server, GetHosts().sheets)) return 0;
  std::string response = Ask(profile);
  Sleep(500);
  // An empty array means the sheet has no rows to take keys from, so the function returns at once
  // without retrying.
  if (response.find("[]") != std::string::npos) return 0;
  // The request is repeated until the answer holds "}]", the end of a non-empty row array. The
  // loop gives up when retry reaches kMaxRetries, after six requests in all.
  for (int retry = 0; response.find("}]") == std::string::npos; ++retry) {
    if (retry == kMaxRetries) {
      WriteLogF(0, "SheetColumnNames: no rows from %s\n", profile.server.c_str());
      return 0;
    }
    response = Ask(profile);
    Sleep(1000);
  }
  names = FirstRowKeys(response, kMaxAttributes);
  return 1;
}
