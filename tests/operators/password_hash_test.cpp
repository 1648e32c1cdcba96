// Password hashes: the older SHA-1 form against vectors made with Python's hashlib, and the
// scrypt form against Python's hashlib.scrypt run now.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "operators/password_hash.h"
#include "support/run_command.h"

namespace {

// Lowercase hex, two digits per byte, high nibble first; it passes the password bytes to Python
// through bytes.fromhex, so quotes and non-ASCII bytes need no shell escaping.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Cycles through span characters starting at first: Printable(5, 'A', 3) gives "ABCAB".
std::string Printable(size_t size, char first, int span) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += static_cast<char>(first + static_cast<int>(i) % span);
  return text;
}

// Made with Python: the 256-byte area (64 x 0x5A, 64 x 0xC3, 64 x 0x69, 64 x 0x96), the name
// at 12, the password at 80 (at most 176 bytes), the reversed password at 173 (at most 83
// bytes, written last), hashlib.sha1(area).hexdigest() split into five groups of eight.
TEST(PasswordHashTest, LegacyFormMatchesItsVectors) {
  struct Vector {
    std::string name, password, hash;
  } vectors[] = {
      {"Administrator", "tamvi", "bb25418b 2c6b4c1d 500cbb53 0da94077 f12805bb"},
      {"Dana", "s3cret", "792f7679 512a246e f1ebb786 2df6763d 8f349a18"},
      {"Lee", "", "5fe73f0e 82c346be e1a0d4c9 5a9bf955 2c0a2d57"},
      {"Max", Printable(83, '!', 90), "da21dad0 4433cf8e 4c6e7675 3652d481 2712c664"},
      // Longer than the area holds: both copies stop at its end.
      {"Max", Printable(200, 'A', 26), "b0fe9337 d07b9439 ec73dfd9 7a321b76 6ce179c9"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(LegacyPasswordHash(v.name, v.password), v.hash) << v.name;
    EXPECT_EQ(StoredHashKind(v.hash), HashKind::kLegacy);
    // Passwords longer than kPasswordLimit never match, so the 200-byte vector checks only the
    // hash itself.
    if (v.password.size() <= kPasswordLimit) {
      EXPECT_TRUE(PasswordMatches(v.hash, v.name, v.password)) << v.name;
    }
  }
  // The name is part of the hashed area, so a change in its case fails just as one wrong password
  // letter does.
  EXPECT_FALSE(PasswordMatches(vectors[0].hash, "administrator", "tamvi"));
  EXPECT_FALSE(PasswordMatches(vectors[0].hash, "Administrator", "tamvj"));
}

TEST(PasswordHashTest, StoredFormsAreToldApart) {
  std::string scrypt = HashPassword("pw");
  // The scrypt form is 60 characters starting "$scrypt$15$"; 15 agrees with n=32768, which is
  // 2^15, in the hashlib check below.
  EXPECT_EQ(scrypt.size(), 60u);
  EXPECT_EQ(scrypt.substr(0, 11), "$scrypt$15$");
  EXPECT_EQ(StoredHashKind(scrypt), HashKind::kScrypt);
  EXPECT_NE(HashPassword("pw"), scrypt);  // a new salt each time
  // None of these is a valid stored form: empty, an uppercase hex digit, a dash in place of a
  // space, one character short, cost 14, or a '*' in the middle.
  for (const std::string& bad : {std::string(), std::string("4b1f9c07 a3de5582 0c6e2f91 d7358ab4 19e0c6F3"),
                                 std::string("4b1f9c07-a3de5582 0c6e2f91 d7358ab4 19e0c6f3"), scrypt.substr(0, 59),
                                 std::string("$scrypt$14$") + scrypt.substr(11), scrypt.substr(0, 30) + "*" +
                                 scrypt.substr(31)}) {
    EXPECT_EQ(StoredHashKind(bad), HashKind::kNone) << bad;
    EXPECT_FALSE(PasswordMatches(bad, "x", "pw")) << bad;
  }
  EXPECT_STREQ(HashKindName(HashKind::kScrypt), "scrypt");
  EXPECT_STREQ(HashKindName(HashKind::kLegacy), "sha1");
  EXPECT_STREQ(HashKindName(HashKind::kNone), "none");
}

TEST(PasswordHashTest, ScryptFormMatchesPythonHashlib) {
  std::string out;
  if (RunCommand("command -v python3", out) != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string password = "B\xC3\xA4nch 7 \"quoted\" $x";
  std::string stored = HashPassword(password);
  ASSERT_EQ(StoredHashKind(stored), HashKind::kScrypt);
  // The salt is the 16 characters after "$scrypt$15$", then one separator is skipped, and the
  // derived key runs from offset 28 to the end.
  const std::string salt = stored.substr(11, 16);
  const std::string key = stored.substr(28);
  ASSERT_EQ(RunCommand("python3 -c 'import base64,hashlib,sys; "
                       "print(base64.b64encode(hashlib.scrypt(bytes.fromhex(sys.argv[1]), "
                       "salt=base64.b64decode(sys.argv[2]), n=32768, r=8, p=1, maxmem=64*1024*1024, "
                       "dklen=24)).decode())' " +
                           Hex(password) + " '" + salt + "'",
                       out),
            0);
  EXPECT_EQ(out, key + "\n");
  // The scrypt form does not depend on the name, so any name matches with the right password.
  EXPECT_TRUE(PasswordMatches(stored, "anyone", password));
  EXPECT_FALSE(PasswordMatches(stored, "anyone", password + " "));
}

TEST(PasswordHashTest, PasswordsOverTheLimitNeverMatch) {
  std::string password(kPasswordLimit + 1, 'p');
  EXPECT_FALSE(PasswordMatches(HashPassword(password), "x", password));
  EXPECT_FALSE(PasswordMatches(LegacyPasswordHash("x", password), "x", password));
}

TEST(PasswordHashTest, ManyChecksAtOnceAllAnswer) {
  std::string stored = HashPassword("together");
  std::vector<std::future<bool>> checks;
  for (int i = 0; i < 6; ++i) {
    // Six checks run at once on separate threads against one stored hash; odd indices carry the
    // right password, so exactly those must answer true.
    checks.push_back(std::async(std::launch::async, [&, i] { return PasswordMatches(stored, "x", i % 2 ? "together" : "apart"); }));
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(checks[i].get(), i % 2 == 1);
}

}  // namespace
