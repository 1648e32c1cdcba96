// Serves a folder's TFTP tree on one address and port until SIGTERM or SIGINT, so the
// benchmark can measure the server's own CPU time and memory as a separate process.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "netboot/tftp_server.h"

int main(int argc, char** argv) {
  TftpSettings settings;
  settings.address = "127.0.0.1";
  settings.slot_base_port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    std::string value = argv[i + 1];
    if (key == "--address") settings.address = value;
    else if (key == "--port") settings.port = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (key == "--root") settings.root = value;
    else if (key == "--window") settings.window_setting = std::atoi(value.c_str());
    else {
      std::fprintf(stderr, "usage: tftp_bench_server --address A --port P --root DIR [--window W]\n");
      return 2;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  TftpServer server(settings, nullptr);
  if (!server.Start()) {
    std::fprintf(stderr, "tftp_bench_server: %s\n", server.Status().c_str());
    return 1;
  }
  int signal = 0;
  sigwait(&stop, &signal);
  server.RequestStop();
  server.Join(std::chrono::seconds(5));
  return 0;
}
