// The session a console page gets: GET /api/session answers the token in its JSON and the
// cookie in its Set-Cookie header; peer tests send both with every request.
#pragma once

#include <string>

#include "support/console_connection.h"

struct ConsoleSession {
  std::string token;
  std::string cookie;  // "hbsession=..."
};

// Opens a session on the console at `port`; false (and `reply` holds what came) when the
// answer carries no token or no cookie.
inline bool OpenConsoleSession(int port, ConsoleSession& session, std::string* reply = nullptr) {
  const std::string text = ConsoleConnection(port, "GET", "/api/session", "", "").ReadAll();
  if (reply != nullptr) *reply = text;
  const std::string token_mark = "{\"token\":\"";
  const size_t at = text.find(token_mark);
  const size_t set = text.find("Set-Cookie: hbsession=");
  if (at == std::string::npos || set == std::string::npos) return false;
  const size_t token_start = at + token_mark.size();
  const size_t cookie_start = set + 12;  // past "Set-Cookie: "
  session.token = text.substr(token_start, text.find('"', token_start) - token_start);
  session.cookie = text.substr(cookie_start, text.find(';', cookie_start) - cookie_start);
  return true;
}
