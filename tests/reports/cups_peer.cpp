/*
 * Runs a private cupsd through a Peer script for tests, plus a loopback listener thread that
 * stores each connection's bytes as one captured document. Start takes two test ports: the base
 * goes to cupsd and base+1 to the listener. It then exports the server line the script reports as
 * CUPS_SERVER. The destructor stops cupsd, then the thread, closes the socket and clears the
 * variable. The free helpers list the jobs on that server and read PDFs through the pdfinfo and
 * pdftotext command-line tools.
 */
#include "reports/cups_peer.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/test_ports.h"

// cupsd is stopped first so nothing new reaches the listener; Listen re-checks stop_ at least
// every 50 ms, so the join does not wait long.
CupsPeer::~CupsPeer() {
  cupsd_.Stop();
  stop_ = true;
  if (capture_.joinable()) capture_.join();
  if (listener_ >= 0) ::close(listener_);
  ::unsetenv("CUPS_SERVER");
}

bool CupsPeer::Start(const std::string& folder) {
  folder_ = folder;
  // Zero means no ports were found. For example, with a base of 40000, cupsd is given 40000 and
  // the listener binds 40001.
  int ports = TestPorts(2);
  if (ports == 0) return false;
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(ports + 1));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0) {
    return false;
  }
  // The capture thread starts before cupsd, so the listener is already accepting when the raw
  // queue first connects.
  capture_ = std::thread([this] { Listen(); });
  // An empty line makes Start return false; the listener and thread are still cleaned up by the
  // destructor.
  std::string line = cupsd_.Start({std::string(HB_SOURCE_DIR) + "/scripts/peers.d/cups", "run", std::to_string(ports),
                                   std::to_string(ports + 1), folder},
                                  "CUPS_SERVER=");
  if (line.empty()) return false;
  ::setenv("CUPS_SERVER", line.c_str(), 1);
  return true;
}

void CupsPeer::Listen() {
  while (!stop_) {
    pollfd wait{listener_, POLLIN, 0};
    // A 50 ms timeout keeps the loop returning to stop_; timeouts and poll errors simply loop
    // again.
    if (::poll(&wait, 1, 50) <= 0) continue;
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    std::string document;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(connection, buffer, sizeof buffer)) > 0) document.append(buffer, static_cast<size_t>(n));
    ::close(connection);
    // The lock is needed because Captured is called from the test thread while this thread
    // appends.
    std::lock_guard<std::mutex> lock(mutex_);
    captured_.push_back(document);
  }
}

std::vector<std::string> CupsPeer::Captured() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can walk it without holding the lock.
  return captured_;
}

std::vector<JobRecord> JobRecords(const std::string& printer) {
  std::vector<JobRecord> records;
  // Resetting to the default makes cupsServer() pick up the CUPS_SERVER value that Start exported.
  cupsSetServer(nullptr);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000,
                              nullptr);
  if (http == nullptr) return records;
  cups_job_t* jobs = nullptr;
  // A zero for "my jobs" with CUPS_WHICHJOBS_ALL asks for every user's jobs, pending and
  // completed.
  int count = cupsGetJobs2(http, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) {
    JobRecord record;
    record.id = jobs[i].id;
    // Null strings from CUPS become empty strings.
    record.title = jobs[i].title != nullptr ? jobs[i].title : "";
    record.format = jobs[i].format != nullptr ? jobs[i].format : "";
    record.user = jobs[i].user != nullptr ? jobs[i].user : "";
    record.state = jobs[i].state;
    records.push_back(record);
  }
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return records;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::vector<std::string> PdfPageSizes(const std::string& path) {
  std::vector<std::string> sizes;
  // Asking for pages 1 to 999 makes pdfinfo print one "Page N size:" line per page; stderr is
  // discarded.
  std::istringstream lines(CommandOutput("pdfinfo -f 1 -l 999 '" + path + "' 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find(" size: ");
    // For example, "Page    1 size: 612 x 792 pts (letter)" keeps the text after the 7-character "
    // size: ", trims leading blanks and cuts at " pts", giving "612 x 792".
    if (line.rfind("Page", 0) != 0 || at == std::string::npos) continue;
    std::string size = line.substr(at + 7);
    size = size.substr(size.find_first_not_of(' '));
    sizes.push_back(size.substr(0, size.find(" pts")));
  }
  return sizes;
}

// The "-" argument sends the extracted text to standard output, which CommandOutput collects.
std::string PdfText(const std::string& path) { return CommandOutput("pdftotext '" + path + "' - 2>/dev/null"); }
