// The 128-byte header of an update package (".upd"): stored with byte i (from 1) rotated
// left by i mod 8 bits; once turned back it starts with "ZPX4" and holds, from byte 4,
// "%lu %d.%d.%d %lu %lu %s" (size, version, two numbers, name).
#pragma once

#include <cstddef>
#include <string>

class InternetRequest;

constexpr size_t kUpdateHeaderSize = 128;

struct UpdateVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
  std::string text;  // "%d.%d.%d"; "" when the header gives no version
};

// Reads the version from the first bytes of a package as stored (rotated). False, with an
// empty version, for fewer than 128 bytes or a header without the "ZPX4" mark. The text is
// parsed in a bounded copy; nothing is read beyond `size`.
bool ParseUpdateHeader(const unsigned char* bytes, size_t size, UpdateVersion& version);

// The package `source`, a local path or an address on the download server (its first 128
// bytes of the transfer): fills the version and returns 1 when one was found, else 0. A name
// not ending in ".upd" logs "Not a UPD file.\n"; an address that cannot be opened logs
// "\nFindUpdateBytes: Failed call to InternetOpenURL... reverting to local install... ".
int FindUpdateBytes(const std::string& source, UpdateVersion& version);

// The version of the package whose transfer `request` is (its first 128 bytes); 1 when one
// was found. The rest of the body is left unread.
int ReadUpdateHeader(InternetRequest& request, UpdateVersion& version);
