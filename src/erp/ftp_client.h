// The FTP client of the Razor and plain-FTP ERP kinds, on libcurl: one transfer at a time,
// every command and reply in the log (the password as "****").
#pragma once

#include <string>

struct FtpServer {
  std::string host;  // name or address
  int port = 21;     // 0 means 21
  std::string user;
  std::string password;
};

// "Host:Port": the number after the last ':' is the port, `default_port` without one or
// when the ':' lies inside a bracketed address ("[::1]").
void SplitFtpHost(const std::string& text, std::string& host, int& port, int default_port = 21);

// Transfer results, as the deferred queue counts them.
constexpr int kFtpDone = 1;      // logged in and, for a transfer, a 2xx closing reply
constexpr int kFtpRetry = 0;     // unreachable, cut, lock not free in time: worth another try
constexpr int kFtpRefused = -1;  // login, folder or transfer refused by the server

// Downloads `file_name` (from `folder1`, then `folder2`, when given) into the server folder
// under the same name. Type letter "a"/"t" ASCII (each CR becomes a blank), "b"/"i" binary.
// Returns kFtpDone once logged in even when the download failed; a failed or partial
// download leaves no file and empties `file_name`.
int Ftpsock_Get(const FtpServer& server, const std::string& folder1, const std::string& folder2,
                std::string& file_name, const std::string& type);

// Uploads `local_path` into `folder` and then `subfolders` (parts split at "\" or "/"),
// creating each missing folder with MKD and "SITE chmod 776"; stored under the local file's
// name, renamed to `remote_name` when that is given and differs.
int Ftpsock_Put(const FtpServer& server, const std::string& folder, const std::string& subfolders,
                const std::string& local_path, const std::string& type, const std::string& remote_name);

// The data address of a PASV reply text ("(h1,h2,h3,h4,p1,p2)"), for the log: false when the
// reply holds no six numbers.
bool ParsePassiveReply(const std::string& reply, std::string& host, int& port);
