/*
 * Checks the path rules the TFTP server applies to requests. It covers which files are boot
 * loaders and what they tell about the client, and how later requests map into the loader's
 * folder. It also covers which paths count as inside the TFTP tree, and the progress texts.
 */
#include "netboot/tftp_path.h"

#include <gtest/gtest.h>

namespace {

TEST(TftpPath, LoadersTeachFolderFirmwareAndArchitecture) {
  struct Case {
    std::string request;
    bool loader;
    std::string folder;
    bool efi;
    int architecture;
  };
  // A loader gives its folder, with backslashes and no leading slash, whether it is EFI, and its
  // architecture number: 6 for x86, 9 for x64, 11 for arm64. A .MUI resource and BCD are not
  // loaders.
  const Case cases[] = {
      {"/TFTP\\x64\\pxeboot.n12", true, "TFTP\\x64", false, 9},
      {"TFTP/x86/pxeboot.n12", true, "TFTP\\x86", false, 6},
      {"TFTP\\x64\\bootx64.efi", true, "TFTP\\x64", true, 9},
      {"TFTP\\x86\\bootia32.efi", true, "TFTP\\x86", true, 6},
      {"TFTP\\arm64\\EFI\\Boot\\bootaa64.efi", true, "TFTP\\arm64\\EFI\\Boot", true, 11},
      {"\\en-US\\bootx64.efi.MUI", false, "", false, 0},  // a resource, not a loader
      {"\\Boot\\BCD", false, "", false, 0},
  };
  for (const Case& c : cases) {
    std::string path = TftpRequestPath(c.request);
    EXPECT_EQ(TftpIsLoader(path), c.loader) << c.request;
    if (!c.loader) continue;
    TftpLoader l = TftpLearnLoader(path);
    EXPECT_EQ(l.folder, c.folder) << c.request;
    EXPECT_EQ(l.efi, c.efi) << c.request;
    EXPECT_EQ(l.architecture, c.architecture) << c.request;
  }
}

TEST(TftpPath, RequestsMapIntoTheLoadersTree) {
  const TftpLoader efi64{"TFTP\\x64", true, 9};
  const TftpLoader bios64{"TFTP\\x64", false, 9};
  const TftpLoader arm{"TFTP\\arm64\\EFI\\Boot", true, 11};
  const TftpLoader none{};
  const TftpImages images{"boot_10_x86.wim", "boot_10_x64.wim", ""};
  struct Case {
    std::string request;
    TftpLoader loader;
    int jumbo;
    std::string mapped;
    bool bad_wim;
  };
  // For an EFI loader, BCD becomes BCD_4K.efi, BCD_8K.efi or BCD.efi according to the jumbo value;
  // for BIOS it stays BCD, and BCD.LOG also maps to BCD. boot.wim takes the image name for the
  // architecture, taken from the path when no loader is known. The arm images name is empty, so
  // that path is kept and bad is set. Paths already in the tree, and paths with no loader, stay as
  // given.
  const Case cases[] = {
      {"\\Boot\\BCD", efi64, 4, "TFTP\\x64\\Boot\\BCD_4K.efi", false},
      {"\\Boot\\BCD", efi64, 8, "TFTP\\x64\\Boot\\BCD_8K.efi", false},
      {"\\Boot\\BCD", efi64, 0, "TFTP\\x64\\Boot\\BCD.efi", false},
      {"\\Boot\\BCD", bios64, 4, "TFTP\\x64\\Boot\\BCD", false},
      {"/Boot/BCD.LOG", bios64, 0, "TFTP\\x64\\Boot\\BCD", false},
      {"\\sources\\boot.wim", bios64, 0, "TFTP\\x64\\sources\\boot_10_x64.wim", false},
      {"TFTP\\x86\\sources\\boot.wim", none, 0, "TFTP\\x86\\sources\\boot_10_x86.wim", false},
      {"\\EFI\\sources\\boot.wim", arm, 0, "TFTP\\arm64\\EFI\\Boot\\EFI\\sources\\boot.wim", true},
      {"\\Boot\\Resources\\bootres.dll", efi64, 0, "TFTP\\x64\\Boot\\Resources\\bootres.dll", false},
      {"\\Boot\\Fonts\\wgl4_boot.ttf", efi64, 0, "TFTP\\x64\\Boot\\Fonts\\wgl4_boot.ttf", false},
      {"tftp\\x64\\boot\\boot.sdi", efi64, 0, "tftp\\x64\\boot\\boot.sdi", false},
      {"x64\\pxeboot.com", none, 0, "x64\\pxeboot.com", false},
      {"\\Boot\\Resources\\bootres.dll", none, 0, "\\Boot\\Resources\\bootres.dll", false},
  };
  for (const Case& c : cases) {
    bool bad = false;
    // bad is reset for each case, and only the arm case expects it set.
    EXPECT_EQ(TFTP_MapPath(TftpRequestPath(c.request), c.loader, c.jumbo, images, &bad), c.mapped) << c.request;
    EXPECT_EQ(bad, c.bad_wim) << c.request;
  }
}

TEST(TftpPath, OnlyPathsInTheTftpTreeAreServed) {
  std::string rest;
  EXPECT_TRUE(TftpUnderRoot("TFTP\\x64\\Boot\\BCD", rest));
  EXPECT_EQ(rest, "x64\\Boot\\BCD");
  EXPECT_TRUE(TftpUnderRoot("tftp\\a", rest));
  // Refused: paths outside TFTP, the bare root, a name that merely starts with TFTP, and a
  // drive-letter path.
  for (const char* refused : {"config\\login.pass", "\\Boot\\Resources\\bootres.dll", "TFTP", "TFTPX\\a", "C:\\TFTP\\a"}) {
    EXPECT_FALSE(TftpUnderRoot(refused, rest)) << refused;
  }
}

TEST(TftpPath, ProgressTextsPadThePathAndShowThePercentage) {
  EXPECT_EQ(TftpStartText("TFTP\\x64\\pxeboot.n12"), "TFTP\\x64\\pxeboot.n12                   0%");
  // Percentages are right-aligned at a fixed width, with one decimal while in progress and none at
  // the start or when done.
  EXPECT_EQ(TftpProgressText("a", 5, 100, false), "a                                      5.0%");
  EXPECT_EQ(TftpProgressText("a", 505, 1000, false), "a                                     50.5%");
  EXPECT_EQ(TftpProgressText("a", 1000, 1000, true), "a                                      100%");
  EXPECT_EQ(TftpNotFoundText("a"), "a                                    Not Found");
  EXPECT_EQ(TftpFileName("TFTP\\x64/Boot\\BCD"), "BCD");
}

}  // namespace
