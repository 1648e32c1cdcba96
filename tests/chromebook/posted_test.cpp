// The fixtures pass through real curl once: what a loopback listener receives is AsPosted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "posted.h"
#include "support/test_ports.h"

namespace {

// Reads until the headers are complete and Content-Length body bytes have arrived, or until the
// peer closes. It then sends an empty 200 reply with Connection: close so curl can finish. Returns
// an empty string if no header end was seen.
std::string ReadRequestBody(int fd) {
  std::string data;
  char buf[65536];
  size_t header_end = std::string::npos;
  size_t length = 0;
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
    // The header block is parsed once, the first time "\r\n\r\n" is in the buffer. Without a
    // Content-Length the body length is 0.
    if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      size_t at = data.find("Content-Length: ");
      // 16 is the length of "Content-Length: "; strtoul reads the digits after it.
      length = at == std::string::npos ? 0 : std::strtoul(data.c_str() + at + 16, nullptr, 10);
    }
    if (header_end != std::string::npos && data.size() >= header_end + 4 + length) break;
  }
  const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
  // substr stops at the buffer's end if the peer closed before the full body arrived.
  return header_end == std::string::npos ? std::string() : data.substr(header_end + 4, length);
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir((std::string(HB_SOURCE_DIR) + "/tests/chromebook/fixtures").c_str());
  while (dirent* e = ::readdir(dir)) {
    // Names starting with a dot are skipped, which drops "." and ".." as well as hidden files. The
    // order is readdir's and is not sorted.
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

TEST(PostedText, EveryFixtureReachesTheServerAsAsPostedSays) {
  int port = TestPorts(1);
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  std::vector<std::string> names = FixtureNames();
  ASSERT_GT(names.size(), 20u);
  std::vector<std::string> bodies;
  // Accepts exactly one connection per fixture. Each curl run finishes before the next starts, so
  // bodies line up with names by index.
  std::thread server([&] {
    for (size_t i = 0; i < names.size(); ++i) {
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      bodies.push_back(ReadRequestBody(fd));
      ::close(fd);
    }
  });
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  for (const std::string& name : names) {
    std::string file = std::string(HB_SOURCE_DIR) + "/tests/chromebook/fixtures/" + name;
    // The URL and file path are passed as positional arguments $1 and $2, not spliced into the
    // shell text.
    SpawnResult r = RunProcess({"sh", "-c", "curl -s \"$1\" -d@- < \"$2\"", "sh", url, file}, 30000);
    ASSERT_EQ(r.exit_code, 0) << name;
  }
  server.join();
  ::close(listener);
  ASSERT_EQ(bodies.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(bodies[i], Posted(names[i])) << names[i];
  }
}

TEST(PostedText, LinesLoseTheirEndsAndNulCutsItsChunk) {
  // Chunks "A\rX\r\n", "B\n" and "C" keep "A", "B" and "C".
  EXPECT_EQ(AsPosted("A\rX\r\nB\nC"), "ABC");
  // The NUL cuts its chunk "a\0b\n" to "a", and "c" follows from the next chunk.
  EXPECT_EQ(AsPosted(std::string("a\0b\nc", 5)), "ac");
  // /proc/self/environ is one NUL-separated line: only the start of each 255-byte chunk arrives.
  EXPECT_EQ(Posted("proc_environ.bin"), "SHELL=/bin/bash");
}

}  // namespace
