// Uploads files one transfer each through the server's FTP client, as the deferred queue
// sends report files: bench/erp/ftp times it against curl.
// Usage: ftp_bench_put HOST PORT FOLDER FILE...   (exit 1 when any upload failed)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "erp/ftp_client.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s HOST PORT FOLDER FILE...\n", argv[0]);
    return 2;
  }
  FtpServer server{argv[1], std::atoi(argv[2]), "anonymous", "bench@"};
  int failed = 0;
  for (int i = 4; i < argc; ++i) {
    if (Ftpsock_Put(server, argv[3], "", argv[i], "a", "") != kFtpDone) ++failed;
  }
  if (failed > 0) std::fprintf(stderr, "%d uploads failed\n", failed);
  return failed == 0 ? 0 : 1;
}
