// The FTP servers the client's tests talk to, each on loopback for one test: vsftpd with an
// anonymous writable scratch root, pyftpdlib (tests/erp/ftp_peer.py) with its faults, and a
// responder of exact replies (tests/erp/ftp_responder.py).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/peer_process.h"

// Whether the peer's program is there; a missing one fails the test unless HB_NO_PEERS is set.
bool HaveVsftpd();
bool HavePyftpdlib();

// vsftpd as root on 127.0.0.1: anonymous login (any password, run as "daemon", whose home
// exists as vsftpd wants), chrooted to `root`, which
// holds the writable folder "pub" (files and folders made there are the uploads).
class VsftpdPeer {
 public:
  ~VsftpdPeer();
  // Starts it on a free port with its passive ports beside it; false when it does not listen.
  bool Start(const std::string& root);
  int port() const { return port_; }
  // The server's own protocol log (commands and replies as it saw them).
  std::string ProtocolLog() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_path_;
};

// pyftpdlib on a free port serving `root`, with ftp_peer.py's `options` added; its port.
int StartPyftpd(Peer& peer, const std::string& root, const std::vector<std::string>& options);

// The responder on a free port, writing the commands it receives to `commands`; its port.
int StartResponder(Peer& peer, const std::string& commands, const std::vector<std::string>& options);
