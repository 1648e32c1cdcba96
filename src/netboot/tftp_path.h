// The path side of a read request: which loader a client started, how its later relative
// requests map into the boot trees, and the progress texts of the client list. Pure functions.
#pragma once

#include <cstdint>
#include <string>

// What a slot learns from the loader a client fetched first.
struct TftpLoader {
  std::string folder;    // "TFTP\x64" for "TFTP\x64\bootx64.efi"; empty before any loader
  bool efi = false;
  int architecture = 0;  // 6 x86, 9 x64, 11 arm64, 0 unknown
};

// The WIM image names of a server, for boot.wim requests.
struct TftpImages {
  std::string x86, x64, arm64;
};

// Turns every `/` into `\` and drops one leading separator, as request names are taken.
std::string TftpRequestPath(const std::string& file);

// True for a boot loader name: one ending in ".efi" or ".n12", any case.
bool TftpIsLoader(const std::string& path);
// The loader record of `path` (already in request form).
TftpLoader TftpLearnLoader(const std::string& path);

// Rewrites a non-loader request under the client's loader folder, to the server's WIM image,
// to the BCD variant (`jumbo` 0, 4 or 8 for EFI) and to the resource DLL. `bad_wim` is set
// when a boot.wim request could not be mapped (no image name for its folder).
std::string TFTP_MapPath(const std::string& path, const TftpLoader& loader, int jumbo, const TftpImages& images,
                         bool* bad_wim);

// The part below "TFTP\" of a mapped path, or nothing (returns false) when the path does not
// start with the TFTP folder: such paths are never served.
bool TftpUnderRoot(const std::string& path, std::string& rest);

// The file name of a path: the text after the last `\` or `/`.
std::string TftpFileName(const std::string& path);

// The client-list status of a transfer: path padded to 36 then the percentage as the list
// shows it ("%1.1f%%" below 10, "%2.1f%%" below 100, "100%%" at the end, "0%%" at the start).
std::string TftpProgressText(const std::string& path, uint64_t done, uint64_t size, bool final);
std::string TftpStartText(const std::string& path);
std::string TftpNotFoundText(const std::string& path);
