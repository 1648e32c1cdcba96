#include "erp/ftp_session.h"

#include "foundation/curl_tls.h"
#include "foundation/log.h"
#include "platform/clock.h"

namespace {

constexpr int kConnectAttempts = 11;
constexpr int64_t kConnectPauseMs = 1500;
// A silent server must not hold the FTP lock, and with it every other transfer, for ever.
constexpr long kConnectTimeoutS = 10;
constexpr long kReplyTimeoutS = 30;
constexpr long kStallSeconds = 60;

std::string WithoutLineEnd(const char* data, size_t size) {
  std::string text(data, size);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// A reply line that ends its reply: the code followed by a blank (or nothing).
bool IsLastLine(const std::string& line) { return line.size() >= 3 && (line.size() == 3 || line[3] == ' '); }

// The server asks for TLS before it takes a password: 534, or a 421 that names TLS.
bool DemandsTls(const std::string& reply) {
  return reply.rfind("534", 0) == 0 || (reply.rfind("421", 0) == 0 && reply.find(" TLS ") != std::string::npos);
}

// No control connection came about: the host is unknown, refuses, or never answered.
bool Unreachable(CURL* curl, CURLcode code) {
  if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) return true;
  curl_off_t connect_time = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time);
  return code == CURLE_OPERATION_TIMEDOUT && connect_time == 0;
}

}  // namespace

FtpSession::FtpSession(const FtpServer& server) : server_(server) {
  if (server_.port == 0) server_.port = 21;
  std::string host = server_.host.find(':') != std::string::npos ? "[" + server_.host + "]" : server_.host;
  base_url_ = "ftp://" + host + ":" + std::to_string(server_.port) + "/";
}

FtpSession::~FtpSession() {
  // QUIT as a command of our own: the one libcurl sends when the handle goes is not seen
  // by the log.
  if (logged_in_) Command("QUIT");
  if (curl_ != nullptr) curl_easy_cleanup(curl_);
  if (connected_) WriteLog("\nLogged out of FTP\n\n", 0);
}

void FtpSession::PrepareHandle(bool tls) {
  if (curl_ != nullptr) curl_easy_cleanup(curl_);
  curl_ = curl_easy_init();
  if (curl_ == nullptr) return;
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, Debug);
  curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(curl_, CURLOPT_USERNAME, server_.user.c_str());
  curl_easy_setopt(curl_, CURLOPT_PASSWORD, server_.password.c_str());
  curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPSV, 0L);
  // Whatever address PASV names, the data goes to the server we logged in to.
  curl_easy_setopt(curl_, CURLOPT_FTP_SKIP_PASV_IP, 1L);
  // No path-walking of libcurl's own: folders are entered step by step, so each reply is judged.
  curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(curl_, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutS);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(curl_, CURLOPT_PREREQFUNCTION, SameConnection);
  curl_easy_setopt(curl_, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, NoteSocket);
  curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
  curl_easy_setopt(curl_, CURLOPT_READFUNCTION, ReadLocal);
  curl_easy_setopt(curl_, CURLOPT_READDATA, this);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteLocal);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  if (tls) {
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl_, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    ApplyTlsTrust(curl_, bundle_path_);
  }
}

CURLcode FtpSession::Perform(const std::string& path, Request request, bool ascii) {
  if (curl_ == nullptr) return CURLE_FAILED_INIT;
  // libcurl's own ASCII mode rewrites line ends on this platform (CR LF to LF down, LF to
  // CR LF up), so it moves bytes as binary and "TYPE A" follows its "TYPE I": the file
  // travels byte for byte and a download's CRs are ours to turn into blanks.
  curl_slist* type_a = ascii ? curl_slist_append(nullptr, "TYPE A") : nullptr;
  curl_easy_setopt(curl_, CURLOPT_PREQUOTE, type_a);
  char* escaped = curl_easy_escape(curl_, path.c_str(), static_cast<int>(path.size()));
  std::string url = base_url_ + (escaped != nullptr ? escaped : "");
  curl_free(escaped);
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_NOBODY, request == Request::kCommand ? 1L : 0L);
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, request == Request::kStore ? 1L : 0L);
  // SIZE is refused in ASCII mode by some servers (pyftpdlib: 550), which libcurl takes for a
  // missing file; the closing reply still tells a whole transfer from a cut one.
  curl_easy_setopt(curl_, CURLOPT_IGNORE_CONTENT_LENGTH, request == Request::kRetrieve && ascii ? 1L : 0L);
  CURLcode code = curl_easy_perform(curl_);
  curl_easy_setopt(curl_, CURLOPT_PREQUOTE, nullptr);
  curl_slist_free_all(type_a);
  if (code != CURLE_OK) WriteLogF(0, "FTP: %s\n", curl_easy_strerror(code));
  return code;
}

int FtpSession::Login() {
  if (!CurlLibraryReady()) return kFtpRetry;
  PrepareHandle(false);
  CURLcode code = CURLE_COULDNT_CONNECT;
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    code = Perform("", Request::kCommand);
    if (!Unreachable(curl_, code)) break;
    WriteLogF(0, "%d) Could not connect to %s:%d\n", attempt, server_.host.c_str(), server_.port);
    if (attempt < kConnectAttempts) Sleep(kConnectPauseMs);
  }
  if (Unreachable(curl_, code)) return kFtpRetry;
  connected_ = code != CURLE_URL_MALFORMAT;
  // libcurl takes a 421 for the server going away, whatever the reply says.
  if (code != CURLE_OK && DemandsTls(user_reply_)) {
    if (user_reply_.rfind("421", 0) == 0) WriteLog("Doing TLS login via 534\n", 0);
    PrepareHandle(true);
    code = Perform("", Request::kCommand);
    if (Unreachable(curl_, code)) return kFtpRetry;
  }
  if (code == CURLE_OK) {
    long port = 0;
    curl_easy_getinfo(curl_, CURLINFO_LOCAL_PORT, &port);
    local_port_ = static_cast<int>(port);
    logged_in_ = true;
    return kFtpDone;
  }
  // A refusal, or a setting no retry can mend (no host, a certificate not trusted).
  bool refused = code == CURLE_LOGIN_DENIED || code == CURLE_USE_SSL_FAILED || code == CURLE_PEER_FAILED_VERIFICATION ||
                 code == CURLE_SSL_CONNECT_ERROR || code == CURLE_URL_MALFORMAT;
  return refused ? kFtpRefused : kFtpRetry;
}

int FtpSession::Command(const std::string& line) {
  if (!logged_in_) return -1;
  curl_slist* quote = curl_slist_append(nullptr, ("*" + line).c_str());
  curl_easy_setopt(curl_, CURLOPT_QUOTE, quote);
  CURLcode code = Perform("", Request::kCommand);
  curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(quote);
  if (code != CURLE_OK) {
    logged_in_ = false;
    return -1;
  }
  long reply = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply);
  return static_cast<int>(reply);
}

int FtpSession::ResultOf(CURLcode code) const {
  if (code == CURLE_OK) return kFtpDone;
  long reply = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply);
  return reply / 100 == 5 && code != CURLE_ABORTED_BY_CALLBACK ? kFtpRefused : kFtpRetry;
}

CURLcode FtpSession::Transfer(const std::string& name, Request request, bool ascii, FILE* local) {
  local_ = local;
  ascii_ = ascii;
  started_ = false;
  write_failed_ = false;
  CURLcode code = Perform(name, request, ascii);
  local_ = nullptr;
  return code;
}

int FtpSession::Store(FILE* local, const std::string& name, bool ascii) {
  if (!logged_in_) return kFtpRetry;
  CURLcode code = Transfer(name, Request::kStore, ascii, local);
  if (code != CURLE_OK && code != CURLE_UPLOAD_FAILED && code != CURLE_REMOTE_ACCESS_DENIED) logged_in_ = false;
  return ResultOf(code);
}

bool FtpSession::Retrieve(const std::string& name, bool ascii, FILE* local) {
  if (!logged_in_) return false;
  return Transfer(name, Request::kRetrieve, ascii, local) == CURLE_OK && !write_failed_;
}

int FtpSession::Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  FtpSession& self = *static_cast<FtpSession*>(user);
  if (type == CURLINFO_HEADER_OUT) {
    std::string line = WithoutLineEnd(data, size);
    if (line.rfind("PASS ", 0) == 0 || line.rfind("ACCT ", 0) == 0) line = line.substr(0, 5) + "****";
    if (line.rfind("USER ", 0) == 0) {
      self.expect_user_reply_ = true;
      self.user_reply_.clear();
    }
    WriteLog("\n" + line + "\n", 0);
    if (line.rfind("STOR ", 0) == 0) {
      std::string host;
      int port = 0;
      if (ParsePassiveReply(self.passive_reply_, host, port)) {
        WriteLogF(0, "Passive STOR: %d return from %s to port %d\n", self.data_socket_, host.c_str(), port);
      }
    }
  } else if (type == CURLINFO_HEADER_IN) {
    std::string line = WithoutLineEnd(data, size);
    if (self.expect_user_reply_) {
      self.user_reply_ += line + "\n";
      if (IsLastLine(line)) self.expect_user_reply_ = false;
    }
    if (line.rfind("227", 0) == 0) self.passive_reply_ = line;
    WriteLog(line + "\n", 0);
  } else if (type == CURLINFO_TEXT && LogLevel() >= 2) {
    WriteLog("  curl: " + std::string(data, size), 0);
  }
  return 0;
}

int FtpSession::SameConnection(void* user, char*, char*, int, int local_port) {
  const FtpSession& self = *static_cast<const FtpSession*>(user);
  // A lost control connection would be replaced silently, logged in at the top folder.
  if (self.local_port_ != 0 && local_port != self.local_port_) return CURL_PREREQFUNC_ABORT;
  return CURL_PREREQFUNC_OK;
}

int FtpSession::NoteSocket(void* user, curl_socket_t socket, curlsocktype) {
  static_cast<FtpSession*>(user)->data_socket_ = socket;
  return CURL_SOCKOPT_OK;
}

size_t FtpSession::ReadLocal(char* buffer, size_t size, size_t count, void* user) {
  FtpSession& self = *static_cast<FtpSession*>(user);
  if (self.local_ == nullptr) return 0;
  if (!self.started_) {
    self.started_ = true;
    WriteLog("start transferring in 1k chunks\n", 0);
  }
  size_t read = std::fread(buffer, 1, size * count, self.local_);
  if (read == 0) {
    if (std::ferror(self.local_)) return CURL_READFUNC_ABORT;
    WriteLog("\ntransfer complete\n", 0);
  }
  return read;
}

size_t FtpSession::WriteLocal(char* data, size_t size, size_t count, void* user) {
  FtpSession& self = *static_cast<FtpSession*>(user);
  size_t bytes = size * count;
  if (self.local_ == nullptr) return 0;
  if (self.ascii_) {
    for (size_t i = 0; i < bytes; ++i) {
      if (data[i] == '\r') data[i] = ' ';
    }
  }
  if (std::fwrite(data, 1, bytes, self.local_) != bytes) {
    self.write_failed_ = true;
    return 0;
  }
  return bytes;
}
