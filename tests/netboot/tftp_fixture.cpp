/*
 * Builds the tree every TFTP test starts from, and the server lifecycle around it. SetUp writes
 * the files and Settings points a server at them. CacheFiles must run before a server starts, as
 * StartServer does. Progress reports collect in statuses_ under mutex_ until Statuses copies them
 * out.
 */
#include "tftp_fixture.h"

#include <random>

#include "foundation/log.h"
#include "netboot/tftp_cache.h"
#include "support/wait_until.h"

void TftpTreeTest::SetUp() {
  TempFolderTest::SetUp();
  ResetLogFirstWrite();
  // Sizes that are not whole blocks end in a short block; two_blocks.bin is exactly two 512-byte
  // blocks, so a 512 transfer of it ends in an empty one. login.pass lies outside TFTP for the
  // refusal tests.
  WriteFile("TFTP/x64/pxeboot.n12", Noise(30000, 1));
  WriteFile("TFTP/x64/bootx64.efi", Noise(70000, 2));
  WriteFile("TFTP/x64/Boot/BCD", "bios bcd");
  WriteFile("TFTP/x64/Boot/BCD.efi", "efi bcd");
  WriteFile("TFTP/x64/Boot/BCD_4K.efi", "efi bcd 4k");
  WriteFile("TFTP/x64/sources/boot_10_x64.wim", Noise(3 * 1024 * 1024 + 17, 3));
  WriteFile("TFTP/x64/two_blocks.bin", Noise(1024, 4));
  WriteFile("config/login.pass", "secret");
}

TftpSettings TftpTreeTest::Settings(TftpSettings settings) const {
  settings.address = "127.0.0.1";
  settings.port = 0;
  settings.slot_base_port = 0;
  // A slot_count of 100 becomes 8; any other value is kept.
  if (settings.slot_count == 100) settings.slot_count = 8;
  settings.root = folder_;
  if (settings.images.x64.empty()) settings.images = TftpImages{"boot_10_x86.wim", "boot_10_x64.wim", "boot_11_arm64.wim"};
  return settings;
}

void TftpTreeTest::CacheFiles() { TFTP_CacheFiles(folder_, Settings().images); }

TftpProgress TftpTreeTest::Recorder() {
  return [this](uint32_t, const std::string& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_.push_back(status);
  };
}

std::vector<std::string> TftpTreeTest::Statuses() {
  std::lock_guard<std::mutex> lock(mutex_);
  return statuses_;
}

std::string TftpTreeTest::Log() { return ReadFile("HBserver.log"); }

std::string TftpTreeTest::Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

void TftpServerTest::TearDown() {
  if (server_) {
    // The server is stopped, joined for up to ten seconds and released before the base TearDown
    // runs.
    server_->RequestStop();
    server_->Join(std::chrono::seconds(10));
    server_.reset();
  }
  TftpTreeTest::TearDown();
}

void TftpServerTest::StartServer(TftpSettings settings, TftpProgress progress) {
  CacheFiles();
  server_ = std::make_unique<TftpServer>(Settings(settings), progress ? std::move(progress) : Recorder());
  ASSERT_TRUE(server_->Start()) << server_->Status();
  ASSERT_EQ(server_->Status(), "TFTP Ready on port 69");
}

bool TftpServerTest::WaitIdle(int ms) {
  return WaitUntil([this] { return server_->Busy() == 0; }, ms);
}
