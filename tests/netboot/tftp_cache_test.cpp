/*
 * Checks the boot-file cache that TFTP_CacheFiles builds from a server folder's TFTP tree: lookups
 * by file name with an architecture number, lookups by path, and snapshots that stay readable
 * after a clear or rebuild.
 */
#include "netboot/tftp_cache.h"

#include <gtest/gtest.h>

#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

class TftpCacheTest : public TempFolderTest {};

TEST_F(TftpCacheTest, BuildsFromTheTableAndFindsByNameAndArchitecture) {
  WriteFile("TFTP/x64/pxeboot.n12", "x64 loader");
  WriteFile("tftp/X64/boot/bcd", "bios bcd");  // any case on disk
  WriteFile("TFTP/arm64/Boot/boot.sdi", "arm sdi");
  WriteFile("TFTP/x64/Boot/boot.sdi", "x64 sdi");
  WriteFile("TFTP/x86/Boot/Fonts/wgl4_boot.ttf", "font");
  ScriptedConsole console;
  EXPECT_EQ(TFTP_CacheFiles(folder_, TftpImages{}), 5);
  ASSERT_EQ(console.Boxes().size(), 1u);
  EXPECT_EQ(console.Boxes()[0].title, "Files Missing??");

  auto cache = TftpCacheSnapshot();
  // The on-disk "bcd" is found as "BCD" under architecture 9 (x64) but not under 6, and the
  // lower-case query fails. The font, stored only under x86, is still returned for 9.
  ASSERT_NE(cache->FindByName("BCD", 9), nullptr);
  EXPECT_EQ(*cache->FindByName("BCD", 9)->data, "bios bcd");
  EXPECT_EQ(cache->FindByName("BCD", 6), nullptr);
  EXPECT_EQ(*cache->FindByName("boot.sdi", 11)->data, "arm sdi");
  EXPECT_EQ(*cache->FindByName("wgl4_boot.ttf", 9)->data, "font");
  EXPECT_EQ(cache->FindByName("bcd", 9), nullptr);  // names match exactly
  EXPECT_NE(cache->FindByPath("tftp\\x64\\boot\\bcd"), nullptr);
}

TEST_F(TftpCacheTest, ReadersKeepTheirSnapshotAcrossClearAndRebuild) {
  WriteFile("TFTP/x64/bootx64.efi", "first");
  ScriptedConsole console;
  TFTP_CacheFiles(folder_, TftpImages{});
  auto held = TftpCacheSnapshot();
  const TftpCacheRecord* record = held->FindByName("bootx64.efi", 9);
  ASSERT_NE(record, nullptr);
  WriteFile("TFTP/x64/bootx64.efi", "second");
  TFTP_CacheFiles(folder_, TftpImages{});
  TftpClearCache();
  // The pointer came from the held snapshot, so it still reads the bytes cached before the rebuild
  // and the clear.
  EXPECT_EQ(*record->data, "first");
  EXPECT_EQ(TftpCacheSnapshot()->records.size(), 0u);
  TFTP_CacheFiles(folder_, TftpImages{});
  // Architecture 0 still finds the x64 file.
  EXPECT_EQ(*TftpCacheSnapshot()->FindByName("bootx64.efi", 0)->data, "second");
}

}  // namespace
