/*
 * Test-side HTTP client for the server's console API on the loopback interface. A
 * ConsoleConnection sends one request, carrying a token header and a cookie and asking for
 * Connection: close, as soon as it is constructed. The caller then reads the reply with ReadUntil
 * or ReadAll, which append to one buffer kept for the connection's life. OpenConsoleSession uses a
 * temporary connection to GET /api/session and takes the token and the hbsession cookie out of the
 * raw reply.
 */
#include "support/console_connection.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"

ConsoleConnection::ConsoleConnection(int port, const std::string& method, const std::string& target,
                                     const std::string& token, const std::string& cookie) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // If connect fails, closed_ makes every read return at once with an empty buffer; the descriptor
  // is still closed in the destructor.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    closed_ = true;
    return;
  }
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nX-HB-Token: " + token + "\r\nCookie: " + cookie +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
}

ConsoleConnection::~ConsoleConnection() {
  if (fd_ >= 0) ::close(fd_);
}

const std::string& ConsoleConnection::ReadUntil(const std::function<bool(const std::string&)>& done, int64_t ms) {
  const int64_t end = SteadyNowMs() + ms;
  // The loop ends on close, when `done` accepts the buffer, or at the deadline. The 100 ms poll
  // means the deadline is checked at least that often.
  while (!closed_ && !done(received_) && SteadyNowMs() < end) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char piece[4096];
    ssize_t n = ::recv(fd_, piece, sizeof piece, 0);
    // 0 means the server closed the connection, as Connection: close leads it to do; an error is
    // handled the same way.
    if (n <= 0) {
      closed_ = true;
      break;
    }
    received_.append(piece, static_cast<size_t>(n));
  }
  return received_;
}

const std::string& ConsoleConnection::ReadAll() {
  // `done` never accepts, so this reads until the server closes or the default timeout passes.
  return ReadUntil([](const std::string&) { return false; });
}

bool OpenConsoleSession(int port, ConsoleSession& session, std::string* reply) {
  const std::string text = ConsoleConnection(port, "GET", "/api/session", "", "").ReadAll();
  if (reply != nullptr) *reply = text;
  const std::string token_mark = "{\"token\":\"";
  const size_t at = text.find(token_mark);
  const size_t set = text.find("Set-Cookie: hbsession=");
  if (at == std::string::npos || set == std::string::npos) return false;
  const size_t token_start = at + token_mark.size();
  // 12 is the length of "Set-Cookie: ", so the cookie starts at "hbsession=" and runs up to ';',
  // giving "hbsession=<value>".
  const size_t cookie_start = set + 12;  // past "Set-Cookie: "
  // If the closing quote is missing, find returns npos and substr takes the rest of the text.
  session.token = text.substr(token_start, text.find('"', token_start) - token_start);
  session.cookie = text.substr(cookie_start, text.find(';', cookie_start) - cookie_start);
  return true;
}
