// Serves HTTP boot over a folder's TFTP tree (its boot files cached) on one address and port
// until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "netboot/http_boot.h"
#include "netboot/tftp_cache.h"

int main(int argc, char** argv) {
  HttpBootSettings settings{"127.0.0.1", 8080, ".", {}};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    std::string value = argv[i + 1];
    if (key == "--address") settings.address = value;
    else if (key == "--port") settings.port = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (key == "--root") settings.root = value;
    else {
      std::fprintf(stderr, "usage: http_boot_bench_server --address A --port P --root DIR\n");
      return 2;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  TFTP_CacheFiles(settings.root, settings.images);
  HttpBootServer server(settings, nullptr);
  if (!server.Start()) return 1;
  int signal = 0;
  sigwait(&stop, &signal);
  server.RequestStop();
  server.Join(std::chrono::seconds(5));
  return 0;
}
