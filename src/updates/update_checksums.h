// The SHA-256 a download must have, when one is known.
#pragma once

#include <map>
#include <string>

// "sha256sum" text: "<64 hex> <blank><blank or *><name>" per line; names relative to
// "/software/". Lines that do not have that form are skipped. Keys are the names as written,
// values the digests in lower case.
std::map<std::string, std::string> ParseSha256Sums(const std::string& text);

// The digest `address` must have: the SHA256_%02d of the Updates.ini row with that download
// address, else the entry of the download server's "/software/SHA256SUMS" (fetched for each
// call; a server without one gives none) for an address below "/software/" of that server;
// "" when none is known.
std::string KnownSha256(const std::string& address);
