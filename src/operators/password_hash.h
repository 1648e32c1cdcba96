// Password hashes as the account file keeps them: "$scrypt$15$<salt>$<key>" (scrypt with
// N = 2^15, r = 8, p = 1 over the password bytes, 12 random salt bytes and a 24-byte key, both
// in standard base64), and the older 44-character SHA-1 form, which is still read.
#pragma once

#include <string>

// Longer passwords are refused where they are typed.
constexpr size_t kPasswordLimit = 83;

// The scrypt form of `password`; "" when the system gave no random bytes or scrypt failed
// (the caller then stores nothing).
std::string HashPassword(const std::string& password);
// The older form: SHA-1 of the 256-byte work area (four fixed salt runs, the name at 12,
// the password at 80 and reversed at 173, each copy bounded to the area), as five groups of
// eight lower-case hex digits separated by single blanks.
std::string LegacyPasswordHash(const std::string& name, const std::string& password);

enum class HashKind { kNone, kScrypt, kLegacy };
// Which form `stored` has; kNone for anything else (an account that nobody can log in to).
HashKind StoredHashKind(const std::string& stored);
// "scrypt", "sha1" or "none": what the log shows in place of the hash.
const char* HashKindName(HashKind kind);

// True when `password` gives `stored` (`name` takes part in the older form only). Compares
// in constant time. At most two scrypt computations run at once, so a burst of logins
// cannot take the memory of many.
bool PasswordMatches(const std::string& stored, const std::string& name, const std::string& password);
