// The SHA-256 a download must have, when one is known.
#pragma once

#include <map>
#include <string>

// "sha256sum" text: "<64 hex> <blank><blank or *><name>" per line; names relative to
// "/software/". Lines that do not have that form are skipped. Keys are the names as written,
// values the digests in lower case.
std::map<std::string, std::string> ParseSha256Sums(const std::string& text);

// Settles the digest `address` must have: the SHA256_%02d of the Updates.ini row with that
// download address, else the entry of the download server's "/software/SHA256SUMS" (fetched
// for each call) for an address below "/software/" of that server. True with `digest` set,
// "" when none is known (no such entry, an address elsewhere, or a server that answers 404:
// it keeps no list). False, logged, when the list could not be read: any other failed open,
// a transfer that broke off or stayed short, or a list over 1 MiB. A download must then not
// replace a file unchecked.
bool KnownSha256(const std::string& address, std::string& digest);
