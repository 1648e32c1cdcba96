/*
 * Computes and checks the password hashes the account file stores. HashPassword draws 12 random
 * salt bytes, runs scrypt and joins the prefix, base64 salt, "$" and base64 key. PasswordMatches
 * first lets StoredHashKind recognise the stored form. It then either decodes the salt and key and
 * runs scrypt again, or rebuilds the older SHA-1 text, and compares in constant time. Key and
 * work-area buffers are wiped with OPENSSL_cleanse after use, and the two-slot semaphore is the
 * only state shared between calls.
 */
#include "operators/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <semaphore>

namespace {

constexpr const char* kScryptPrefix = "$scrypt$15$";
constexpr uint64_t kScryptN = 1u << 15;
constexpr uint64_t kScryptR = 8;
constexpr uint64_t kScryptP = 1;
// scrypt needs about 128 * r * N bytes, here 128 * 8 * 32768 = 32 MiB, which stays under this 64
// MiB ceiling.
constexpr uint64_t kScryptMaxMemory = 64u << 20;
constexpr size_t kSaltBytes = 12;
constexpr size_t kKeyBytes = 24;
constexpr size_t kSaltText = 16;  // base64 of 12 bytes
constexpr size_t kKeyText = 32;   // base64 of 24 bytes
constexpr size_t kLegacyText = 44;

// Each scrypt run takes 32 MiB: two at once bound what a burst of logins can take.
std::counting_semaphore<2> scrypt_slots(2);

std::string Base64(const unsigned char* bytes, size_t size) {
  // EVP_EncodeBlock writes 4 characters per started 3 bytes plus a NUL: 12 bytes need 16 + 1, and
  // 24 bytes need 32 + 1.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
  // The length EVP_EncodeBlock returns excludes the NUL, so the string ends at the last base64
  // character.
  text.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return text;
}

bool IsBase64Text(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  });
}

// Decodes base64 text without padding whose length is a multiple of 4 into exactly `size` bytes.
bool FromBase64(const std::string& text, unsigned char* out, size_t size) {
  // Both sizes used are multiples of 3, so the text carries no '=' padding: 12 bytes take 16
  // characters and 24 take 32. IsBase64Text refuses '=', so padded text fails here.
  if (!IsBase64Text(text) || text.size() != 4 * size / 3) return false;
  unsigned char buffer[64];
  int n = EVP_DecodeBlock(buffer, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // With no padding, EVP_DecodeBlock returns 3 * length / 4 bytes, and any other count means the
  // text did not decode whole.
  if (n != static_cast<int>(size)) return false;
  std::copy(buffer, buffer + size, out);
  return true;
}

bool Scrypt(const std::string& password, const unsigned char* salt, unsigned char* key) {
  // A third caller blocks here until one of two running computations releases its slot; the slot
  // is released on failure too, so the count is restored.
  scrypt_slots.acquire();
  int ok = EVP_PBE_scrypt(password.data(), password.size(), salt, kSaltBytes, kScryptN, kScryptR, kScryptP,
                          kScryptMaxMemory, key, kKeyBytes);
  scrypt_slots.release();
  return ok == 1;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool EqualSecrets(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string HashPassword(const std::string& password) {
  unsigned char salt[kSaltBytes];
  unsigned char key[kKeyBytes];
  // Returns "" when either the random bytes or scrypt fail, so no hash with a zero salt or a
  // partial key is produced.
  if (RAND_bytes(salt, sizeof salt) != 1 || !Scrypt(password, salt, key)) return {};
  std::string text = kScryptPrefix + Base64(salt, sizeof salt) + "$" + Base64(key, sizeof key);
  OPENSSL_cleanse(key, sizeof key);
  return text;
}

std::string LegacyPasswordHash(const std::string& name, const std::string& password) {
  static constexpr unsigned char kSalt[4] = {0x5A, 0xC3, 0x69, 0x96};
  constexpr size_t kArea = 256;
  constexpr size_t kNameAt = 12;
  constexpr size_t kPasswordAt = 80;
  constexpr size_t kReversedAt = 173;
  unsigned char area[kArea];
  // Fills the 256 bytes as four 64-byte runs, each with one salt byte. The copies below go in a
  // fixed order and later ones overwrite earlier ones where they overlap: a name longer than 68
  // bytes is partly covered by the password at 80.
  for (size_t run = 0; run < 4; ++run) std::fill(area + 64 * run, area + 64 * (run + 1), kSalt[run]);
  std::copy_n(name.begin(), std::min(name.size(), kArea - kNameAt), area + kNameAt);
  std::copy_n(password.begin(), std::min(password.size(), kArea - kPasswordAt), area + kPasswordAt);
  std::copy_n(password.rbegin(), std::min(password.size(), kArea - kReversedAt), area + kReversedAt);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(area, kArea, digest);
  OPENSSL_cleanse(area, kArea);
  char text[kLegacyText + 1];
  // Five groups of 8 hex digits with four blanks between them give 44 characters, which is
  // kLegacyText.
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x",
                digest[0], digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8],
                digest[9], digest[10], digest[11], digest[12], digest[13], digest[14], digest[15], digest[16],
                digest[17], digest[18], digest[19]);
  return text;
}

HashKind StoredHashKind(const std::string& stored) {
  const std::string prefix = kScryptPrefix;
  // The scrypt form is exactly 11 + 16 + 1 + 32 = 60 characters, with '$' between salt and key.
  if (stored.size() == prefix.size() + kSaltText + 1 + kKeyText && stored.compare(0, prefix.size(), prefix) == 0 &&
      stored[prefix.size() + kSaltText] == '$' && IsBase64Text(stored.substr(prefix.size(), kSaltText)) &&
      IsBase64Text(stored.substr(prefix.size() + kSaltText + 1))) {
    return HashKind::kScrypt;
  }
  if (stored.size() == kLegacyText) {
    for (size_t i = 0; i < kLegacyText; ++i) {
      // The blanks of the older form sit at offsets 8, 17, 26 and 35, after each group of eight
      // digits; offset 43 gives 7, so the text ends on a digit.
      bool blank = i % 9 == 8;
      if (blank ? stored[i] != ' ' : !IsLowerHex(stored[i])) return HashKind::kNone;
    }
    return HashKind::kLegacy;
  }
  return HashKind::kNone;
}

const char* HashKindName(HashKind kind) {
  switch (kind) {
    case HashKind::kScrypt:
      return "scrypt";
    case HashKind::kLegacy:
      return "sha1";
    case HashKind::kNone:
      break;
  }
  return "none";
}

bool PasswordMatches(const std::string& stored, const std::string& name, const std::string& password) {
  // Overlong passwords are refused before any hash work, which bounds the time a single login can
  // take.
  if (password.size() > kPasswordLimit) return false;
  switch (StoredHashKind(stored)) {
    case HashKind::kScrypt: {
      const size_t salt_at = std::string(kScryptPrefix).size();
      unsigned char salt[kSaltBytes];
      unsigned char expected[kKeyBytes];
      unsigned char key[kKeyBytes];
      if (!FromBase64(stored.substr(salt_at, kSaltText), salt, kSaltBytes) ||
          !FromBase64(stored.substr(salt_at + kSaltText + 1), expected, kKeyBytes) || !Scrypt(password, salt, key)) {
        return false;
      }
      // CRYPTO_memcmp takes the same time wherever the first differing byte lies.
      bool equal = CRYPTO_memcmp(key, expected, kKeyBytes) == 0;
      OPENSSL_cleanse(key, sizeof key);
      return equal;
    }
    case HashKind::kLegacy:
      return EqualSecrets(LegacyPasswordHash(name, password), stored);
    case HashKind::kNone:
      break;
  }
  return false;
}
