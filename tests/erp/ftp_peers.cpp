/*
 * Finds and starts the FTP servers the client tests talk to. HaveVsftpd and HavePyftpdlib probe
 * for each program and, through Missing, fail the test unless HB_NO_PEERS is set. VsftpdPeer
 * writes a config into the current folder, forks vsftpd on it and polls until its control port
 * accepts a connection; its destructor stops and reaps that child. StartPyftpd and StartResponder
 * build a python3 command line for Peer and take the port from the text after "READY ". The vsftpd
 * and pyftpdlib peers use the port TestPorts returns for control and the eight after it for
 * passive transfers.
 */
#include "erp/ftp_peers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_ports.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kPassivePorts = 8;

// Always returns false, so it can end an `||` after a failed probe. The failure is recorded only
// when HB_NO_PEERS is unset.
bool Missing(const std::string& what) {
  if (std::getenv("HB_NO_PEERS") == nullptr) ADD_FAILURE() << what << " is not installed (or set HB_NO_PEERS)";
  return false;
}

bool Listens(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string Script(const char* name) { return std::string(HB_SOURCE_DIR) + "/tests/erp/" + name; }

}  // namespace

bool HaveVsftpd() { return ::access("/usr/sbin/vsftpd", X_OK) == 0 || Missing("vsftpd"); }

// std::system returns 0 only when python3 exits with status 0, which happens when the import
// succeeds; the import error text is discarded.
bool HavePyftpdlib() {
  return std::system((std::string(kPython) + " -c 'import pyftpdlib' 2>/dev/null").c_str()) == 0 ||
         Missing("python3-pyftpdlib");
}

// Only a forked server is stopped. SIGTERM is followed by waitpid so no zombie outlives the test.
VsftpdPeer::~VsftpdPeer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

// `root` must be relative to the current folder: it is created there, and anon_root joins it onto
// that folder.
bool VsftpdPeer::Start(const std::string& root) {
  char here[4096];
  std::string folder = ::getcwd(here, sizeof here) != nullptr ? here : ".";
  // The anonymous user reaches the root through the scratch folder; vsftpd refuses a root
  // that user could write to, hence the writable "pub" inside it.
  ::chmod(folder.c_str(), 0755);
  ::mkdir(root.c_str(), 0755);
  ::chmod(root.c_str(), 0755);
  std::string pub = root + "/pub";
  ::mkdir(pub.c_str(), 0777);
  ::chmod(pub.c_str(), 0777);
  std::string empty = folder + "/vsftpd-empty";
  ::mkdir(empty.c_str(), 0755);
  port_ = TestPorts(kPassivePorts + 1);
  log_path_ = folder + "/vsftpd.log";
  std::string config = folder + "/vsftpd.conf";
  // background=NO keeps vsftpd in the forked child, so pid_ is the server itself and the
  // destructor's SIGTERM reaches it.
  std::ofstream(config) << "listen=YES\nlisten_ipv6=NO\nbackground=NO\nlisten_address=127.0.0.1\n"
                        << "listen_port=" << port_ << "\npasv_min_port=" << port_ + 1
                        << "\npasv_max_port=" << port_ + kPassivePorts << "\n"
                        << "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nftp_username=daemon\n"
                        << "anon_root=" << (folder + "/" + root) << "\nwrite_enable=YES\nanon_upload_enable=YES\n"
                        << "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_umask=022\n"
                        << "secure_chroot_dir=" << empty << "\nseccomp_sandbox=NO\n"
                        << "xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\n"
                        << "vsftpd_log_file=" << log_path_ << "\n";
  // If exec fails, the child leaves with 127 rather than running the parent's test code. Listens
  // then never succeeds, and Start returns false.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::execl("/usr/sbin/vsftpd", "vsftpd", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return WaitUntil([&] { return Listens(port_); });
}

// Reads the whole log file; the result is empty when vsftpd has not written it yet.
std::string VsftpdPeer::ProtocolLog() const {
  std::ifstream file(log_path_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Options go after the fixed flags. atoi turns the text Peer reports after "READY " into the port,
// or 0 if it does not start with a number.
int StartPyftpd(Peer& peer, const std::string& root, const std::vector<std::string>& options) {
  int port = TestPorts(kPassivePorts + 1);
  std::vector<std::string> argv = {kPython, Script("ftp_peer.py"), "--root", root, "--port", std::to_string(port),
                                   "--passive",
                                   std::to_string(port + 1) + "-" + std::to_string(port + kPassivePorts)};
  argv.insert(argv.end(), options.begin(), options.end());
  return std::atoi(peer.Start(argv, "READY ").c_str());
}

// The responder gets a single port and no passive range.
int StartResponder(Peer& peer, const std::string& commands, const std::vector<std::string>& options) {
  int port = TestPorts();
  std::vector<std::string> argv = {kPython, Script("ftp_responder.py"), "--port", std::to_string(port), "--commands",
                                   commands};
  argv.insert(argv.end(), options.begin(), options.end());
  return std::atoi(peer.Start(argv, "READY ").c_str());
}
