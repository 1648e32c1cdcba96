/*
 * Checks how HttpBootMapPath turns a boot URL and a client architecture into a lower-cased cached
 * path, where the architecture picks both the BCD variant and the boot.wim image.
 */
#include <gtest/gtest.h>

#include "netboot/http_boot.h"

namespace {

TEST(HttpBootMap, UrlsMapToCachePathsByArchitecture) {
  const TftpImages images{"boot_10_x86.wim", "boot_10_x64.wim", "boot_11_arm64.wim"};
  struct Case {
    std::string url;
    int architecture;
    std::string path;
  };
  // Architectures 255 and 11 get bcd.efi and 0 gets bcd. For 255, 11 and 0, boot.wim takes the
  // second, third and first entry of images.
  const Case cases[] = {
      {"/Boot/boot.sdi", 0, "tftp\\x64\\boot\\boot.sdi"},
      {"/Boot/BCD", 255, "tftp\\x64\\boot\\bcd.efi"},
      {"/Boot/BCD", 11, "tftp\\x64\\boot\\bcd.efi"},
      {"/Boot/BCD", 0, "tftp\\x64\\boot\\bcd"},
      {"/Boot/Fonts/wgl4_boot.ttf", 255, "tftp\\x86\\boot\\fonts\\wgl4_boot.ttf"},
      {"/sources/boot.wim", 255, "tftp\\x64\\sources\\boot_10_x64.wim"},
      {"/sources/boot.wim", 11, "tftp\\x64\\sources\\boot_11_arm64.wim"},
      {"/sources/boot.wim", 0, "tftp\\x64\\sources\\boot_10_x86.wim"},
      {"/wimboot", 0, "tftp\\x64\\wimboot"},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpBootMapPath(c.url, c.architecture, images), c.path) << c.url;
}

}  // namespace
