// Wipe methods: the records of one method and its passes, and the reading of one method
// file's plain text (after unscrambling) into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Capacities of the method record's texts.
constexpr size_t kWipeTitleCapacity = 99;
constexpr size_t kWipeDescriptionCapacity = 2047;
constexpr size_t kWipePathCapacity = 259;
// The most passes a method keeps; PASSES outside 0..kMaxWipePasses is held to it.
constexpr int kMaxWipePasses = 64;

// What a pass does to the drive.
enum WipeWriteKind { kWipeNoWrite = 0, kWipeWrites = 1, kWipeSecureCommand = 2 };

struct WipePass {
  std::string type;           // "WRITE", "FAUX_WRITE", "VERIFY", a secure operation, or ""
  int64_t range_start = 0;
  int64_t range_end = 0;
  int32_t points = 0;
  int32_t percent = 0;
  std::string pattern_type;   // "CONSTANT", "RANDOM", "COMPARE_RANGE", "LAST_XFER", ...
  std::string pattern_value;  // hexadecimal bytes or "N/A"
  int32_t hashlog_only = 0;
  int write_kind = kWipeNoWrite;
  bool verify = false;    // type is exactly "VERIFY"
  bool constant = false;  // pattern type is exactly "CONSTANT"
};

struct WipeMethod {
  std::string path;  // the file it came from; empty for the built-in methods and the separator
  std::string title;
  std::string description;
  std::vector<WipePass> passes;
  bool secure = false;       // a pass's type holds "SECURE_AUTO" or "SECURE_ERASE"
  bool erasing = false;      // a pass writes or runs a secure operation, or there are no passes
  bool verify_only = false;  // there are passes and none of them writes
  bool erasure_allowed = false;
  bool verification_allowed = false;
};

// The settings text of a stored ".wipe" file: unscrambled, its last byte dropped (the file's
// writer ends it with one unused byte), read only up to a NUL byte as the clients read it,
// CR LF read as LF.
std::string WipeFileText(const std::string& stored);

// Reads a method from the plain text of a ".wipe" file (already unscrambled and cut). The
// passes are held to 0..kMaxWipePasses; the PASSES value as written is returned so that the
// loader can log a value it had to change. The allowed marks are left to the table.
int ParseWipeMethod(const std::string& text, WipeMethod& method);

// The write, verify and constant marks of a pass from its type and pattern type.
void MarkWipePass(WipePass& pass);
// The secure, erasing and verify-only marks of a method from its passes.
void MarkWipeMethod(WipeMethod& method);

// The marks a method has before any rule file is applied: every method loaded from a file
// and every erasing method may erase; every verify-only method may verify.
void ResetAllowedMarks(WipeMethod& method);
