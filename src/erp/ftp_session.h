// One FTP control connection of one transfer, on a libcurl handle that keeps its connection
// from login to logout, so that a folder entered in one step is still current in the next.
#pragma once

#include <curl/curl.h>

#include <cstdio>
#include <string>

#include "erp/ftp_client.h"

class FtpSession {
 public:
  explicit FtpSession(const FtpServer& server);
  // Logs out ("QUIT") when logged in.
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Connects (11 attempts, 1.5 s apart) and logs in, through real FTPS when the server asks
  // for TLS. kFtpDone when logged in, kFtpRetry when unreachable, kFtpRefused when refused.
  int Login();

  // Sends one command line on the logged-in connection: its reply code, or -1 when the
  // connection is gone.
  int Command(const std::string& line);

  // Stores `local` (read to its end) under `name` in the current folder, passive, "TYPE A"
  // or "TYPE I". kFtpDone only on a 2xx closing reply; a 5xx refusal gives kFtpRefused.
  int Store(FILE* local, const std::string& name, bool ascii);

  // Retrieves `name` from the current folder into `local`, each CR as a blank when
  // `ascii`. True only on a 2xx closing reply.
  bool Retrieve(const std::string& name, bool ascii, FILE* local);

 private:
  enum class Request { kCommand, kStore, kRetrieve };
  // One request on the handle, refused when it would not run on the login's connection.
  // A transfer is in ASCII ("TYPE A") when `ascii`.
  CURLcode Perform(const std::string& path, Request request, bool ascii = false);
  // A store or retrieve between `local` and `name`.
  CURLcode Transfer(const std::string& name, Request request, bool ascii, FILE* local);
  // A failed store's result: a 5xx reply is a refusal, anything else worth another try.
  int ResultOf(CURLcode code) const;
  void PrepareHandle(bool tls);

  static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user);
  static int SameConnection(void* user, char*, char*, int, int local_port);
  static int NoteSocket(void* user, curl_socket_t socket, curlsocktype);
  static size_t ReadLocal(char* buffer, size_t size, size_t count, void* user);
  static size_t WriteLocal(char* data, size_t size, size_t count, void* user);

  FtpServer server_;
  std::string base_url_;
  std::string bundle_path_;
  CURL* curl_ = nullptr;
  bool connected_ = false;    // a control connection was made: logout is logged
  bool logged_in_ = false;
  int local_port_ = 0;        // the control connection's local port once logged in
  int data_socket_ = -1;      // the last socket opened: the data connection's during a transfer
  bool expect_user_reply_ = false;
  std::string user_reply_;    // the server's answer to USER
  std::string passive_reply_; // the last 227 reply
  FILE* local_ = nullptr;
  bool ascii_ = false;
  bool started_ = false;
  bool write_failed_ = false;
};
