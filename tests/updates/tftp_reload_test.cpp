// The boot files read again after updates: boot requests during the rebuild still find the
// last build's files, a build that found no file is rebuilt all the same, and a cache never
// built or cleared at shutdown stays as it is.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/parts.h"
#include "netboot/register.h"
#include "netboot/tftp_cache.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Takes a snapshot, as a boot request would, whenever the rebuild speaks to the operator
// (the "Files Missing??" box comes between reading the files and swapping the new
// snapshot in).
class SnapshotConsole : public ScriptedConsole {
 public:
  void Notify(const std::string& title, const std::string& text) override {
    seen.push_back(TftpCacheSnapshot()->records.size());
    ScriptedConsole::Notify(title, text);
  }
  std::vector<size_t> seen;
};

class TftpReloadTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    TftpClearCache();
    State().server_folder = folder_;
    RegisterNetboot(parts_);
  }
  void TearDown() override {
    TftpClearCache();
    State().server_folder.clear();
    TempFolderTest::TearDown();
  }

  Parts parts_;
  SnapshotConsole console_;
};

TEST_F(TftpReloadTest, BootRequestsDuringTheReloadFindTheLastBuild) {
  WriteFile("TFTP/x64/bootx64.efi", "first");
  WriteFile("TFTP/x64/Boot/BCD", "bcd");
  TftpEnsureCache(folder_, TftpImages{});
  ASSERT_EQ(TftpCacheSnapshot()->records.size(), 2u);
  WriteFile("TFTP/x64/bootx64.efi", "second");
  console_.seen.clear();
  parts_.reload_tftp_cache();
  EXPECT_EQ(console_.seen, std::vector<size_t>{2u});  // asked while the new build was made
  ASSERT_NE(TftpCacheSnapshot()->FindByName("bootx64.efi", 9), nullptr);
  EXPECT_EQ(*TftpCacheSnapshot()->FindByName("bootx64.efi", 9)->data, "second");
}

TEST_F(TftpReloadTest, ABuildThatFoundNoFileIsRebuilt) {
  TftpEnsureCache(folder_, TftpImages{});
  ASSERT_TRUE(TftpCacheSnapshot()->records.empty());
  WriteFile("TFTP/x64/bootx64.efi", "arrived with the updates");
  parts_.reload_tftp_cache();
  EXPECT_EQ(TftpCacheSnapshot()->records.size(), 1u);
}

TEST_F(TftpReloadTest, ACacheNeverBuiltOrClearedStaysEmpty) {
  WriteFile("TFTP/x64/bootx64.efi", "efi");
  EXPECT_EQ(TftpReloadCache(folder_, TftpImages{}), -1);
  EXPECT_TRUE(TftpCacheSnapshot()->records.empty());
  TftpEnsureCache(folder_, TftpImages{});
  ASSERT_EQ(TftpCacheSnapshot()->records.size(), 1u);
  parts_.release_tftp_cache();
  parts_.reload_tftp_cache();
  EXPECT_TRUE(TftpCacheSnapshot()->records.empty());
}

}  // namespace
