// A TFTP server on loopback over a fresh server folder with a small boot tree, recording the
// client-list statuses it reports.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netboot/tftp_server.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

class TftpServerTest : public TempFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server with `settings` over the folder (address, ports and root are set here).
  void StartServer(TftpSettings settings = {});
  std::vector<std::string> Statuses();
  bool WaitIdle(int ms = 10000);
  std::string Log();

  // Random bytes, the same for the same seed.
  static std::string Noise(size_t size, unsigned seed);

  ScriptedConsole console_;
  std::unique_ptr<TftpServer> server_;
  std::mutex mutex_;
  std::vector<std::string> statuses_;
};
