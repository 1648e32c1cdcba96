// A source folder of two driver packages for the import tests: an 8-bit Intel package with
// a nested INF in a sub-folder, and a Realtek package whose INF is UTF-16LE with its FF FE
// mark. File times are fixed, so package times are known.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/fs.h"
#include "support/utf16_text.h"

namespace driver_source {

constexpr int64_t kIntelTime = 1600000000;
constexpr int64_t kNestedTime = 1500000000;
constexpr int64_t kRealtekTime = 1700000000;

inline const char* kIntelInf =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Manufacturer]\r\n%Intel%=Intel,NTamd64.10.0\r\n\r\n"
    "[Intel.NTamd64.10.0]\r\n%Nic% = Install, PCI\\VEN_8086&DEV_1234\r\n\r\n[Strings]\r\nIntel=\"Intel\"\r\n";
inline const char* kNestedInf =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Manufacturer]\r\n%Intel%=Intel\r\n\r\n"
    "[Intel]\r\n%Usb% = Install, USB\\VID_8086&PID_0001\r\n";
inline const char* kRealtekInf =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Manufacturer]\r\n%Rtk%=Realtek,NTamd64\r\n\r\n"
    "[Realtek.NTamd64]\r\n%Audio% = Install, HDAUDIO\\FUNC_01&VEN_10EC&DEV_0295\r\n";

inline void SetTime(const std::string& path, int64_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Writes the two packages below `root` (made when missing). False when a step failed.
inline bool Write(const std::string& root) {
  bool ok = fs::CreateDirectories(root + "/Intel/sub") && fs::CreateDirectories(root + "/Realtek") &&
            fs::SaveFile(root + "/Intel/net.inf", kIntelInf) && fs::SaveFile(root + "/Intel/readme.txt", "net\n") &&
            fs::SaveFile(root + "/Intel/sub/nested.inf", kNestedInf) &&
            fs::SaveFile(root + "/Realtek/audio.inf", Utf16LeWithMark(kRealtekInf));
  SetTime(root + "/Intel/net.inf", kIntelTime);
  SetTime(root + "/Intel/readme.txt", kIntelTime - 10);
  SetTime(root + "/Intel/sub/nested.inf", kNestedTime);
  SetTime(root + "/Realtek/audio.inf", kRealtekTime);
  return ok;
}

}  // namespace driver_source
