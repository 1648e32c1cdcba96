// A fresh server folder with a small boot tree for TFTP tests, recording the client-list
// statuses a server reports; TftpServerTest adds a running server on loopback.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netboot/tftp_server.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

class TftpTreeTest : public TempFolderTest {
 protected:
  void SetUp() override;

  // `settings` over the folder: loopback, free ports, the tree's image names unless set.
  TftpSettings Settings(TftpSettings settings = {}) const;
  // Reads the boot files of the tree into the cache.
  void CacheFiles();
  // Progress reports go to Statuses().
  TftpProgress Recorder();
  std::vector<std::string> Statuses();
  std::string Log();

  // Random bytes, the same for the same seed.
  static std::string Noise(size_t size, unsigned seed);

  ScriptedConsole console_;
  std::mutex mutex_;
  std::vector<std::string> statuses_;
};

class TftpServerTest : public TftpTreeTest {
 protected:
  void TearDown() override;

  // Caches the tree and starts the server with `settings` (see Settings), its reports going
  // to `progress` (the Recorder when empty).
  void StartServer(TftpSettings settings = {}, TftpProgress progress = nullptr);
  bool WaitIdle(int ms = 3000);

  std::unique_ptr<TftpServer> server_;
};
