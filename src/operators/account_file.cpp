/*
 * Converts between the scrambled file bytes and accounts plus settings: a header with a decimal
 * count at bytes 0-4 and three one-byte settings at 5-7, then records of NUL-terminated text
 * fields around a big-endian privilege word.
 */
#include "operators/account_file.h"

#include <algorithm>
#include <cstdio>

#include "foundation/byte_rotation.h"
#include "operators/privileges.h"

namespace {

// Record layout: name at 0-31, group at 32-61, privileges at 62-63, hash at 64-127, filling the
// 128 bytes.
constexpr size_t kCountWidth = 5;
constexpr size_t kNameWidth = 32;
constexpr size_t kGroupAt = 32;
constexpr size_t kGroupWidth = 30;
constexpr size_t kPrivilegeAt = 62;
constexpr size_t kHashAt = 64;
constexpr size_t kHashWidth = 64;

// The text of a NUL-terminated field of `width` bytes; a field without its NUL gives its
// first width - 1 bytes, as the writer would have cut it.
std::string Field(const std::string& bytes, size_t at, size_t width) {
  // Example: a 32-byte name field holding "ab" then NULs gives "ab"; 32 bytes without a NUL give
  // the first 31.
  std::string field = bytes.substr(at, width);
  size_t end = field.find('\0');
  field.resize(end == std::string::npos ? width - 1 : end);
  return field;
}

void PutField(std::string& bytes, size_t at, size_t width, const std::string& text) {
  // Overwrites at most width - 1 bytes in place, so the zero-filled buffer keeps a NUL at the
  // field's end and the string's length never changes.
  bytes.replace(at, std::min(text.size(), width - 1), text, 0, width - 1);
}

// The count as decimal text: leading digits after an optional sign; anything else is 0.
long CountOf(const std::string& text) {
  // Examples: "12ab" gives 12, "-3" gives -3, and " 5" gives 0 since a space is not a digit.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

uint16_t TablePrivilegeBits(uint16_t bits) {
  uint16_t known = 0;
  for (const PrivilegeRow& row : PrivilegeTable()) known |= row.bit;
  return bits & known;
}

AccountFileContent ParseAccountFile(const std::string& stored) {
  AccountFileContent content;
  std::string bytes = UnscrambleBytes(stored.substr(0, kAccountFileLimit));
  // Shorter than the header: default settings and no accounts.
  if (bytes.size() < kAccountHeaderSize) return content;
  content.header_count = CountOf(bytes.substr(0, kCountWidth));
  content.settings.login_required = bytes[5] != 0;
  int type = static_cast<unsigned char>(bytes[6]);
  // A type above 2 reads as 0.
  content.settings.duration_type = type <= 2 ? type : 0;
  content.settings.restriction = static_cast<unsigned char>(bytes[7]);
  content.records_read = (bytes.size() - kAccountHeaderSize) / kAccountRecordSize;
  // Example: a header count of 5 with 3 whole records after the header takes 3; a negative count
  // takes none.
  long count = std::clamp<long>(content.header_count, 0, static_cast<long>(kOperatorLimit));
  count = std::min<long>(count, static_cast<long>(content.records_read));
  for (long i = 0; i < count; ++i) {
    size_t at = kAccountHeaderSize + kAccountRecordSize * static_cast<size_t>(i);
    OperatorAccount account;
    account.name = Field(bytes, at, kNameWidth);
    account.group = Field(bytes, at + kGroupAt, kGroupWidth);
    account.hash = Field(bytes, at + kHashAt, kHashWidth);
    // High byte first: stored bytes 0x01 0x02 read as 0x0102.
    uint16_t value = static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + kPrivilegeAt]) << 8 |
                                           static_cast<unsigned char>(bytes[at + kPrivilegeAt + 1]));
    account.privileges = value == kNoPrivilegesValue ? 0 : TablePrivilegeBits(value);
    bool taken = std::any_of(content.accounts.begin(), content.accounts.end(),
                             [&](const OperatorAccount& a) { return a.name == account.name; });
    if (account.name.empty() || taken) continue;
    content.accounts.push_back(std::move(account));
    // Pushed only together with a kept account, so this vector stays index-aligned with accounts.
    content.stored_privileges.push_back(value);
  }
  return content;
}

std::string FormatAccountFile(const OperatorSettings& settings, const std::vector<OperatorAccount>& accounts) {
  const size_t count = std::min(accounts.size(), kOperatorLimit);
  // Zero-filled, so every field shorter than its width ends in a NUL and unused header bytes stay
  // 0.
  std::string bytes(kAccountHeaderSize + kAccountRecordSize * count, '\0');
  char count_text[8];
  std::snprintf(count_text, sizeof count_text, "%zu", count);
  // Copied without its NUL; the zero-filled count field supplies the end.
  bytes.replace(0, std::char_traits<char>::length(count_text), count_text);
  bytes[5] = settings.login_required ? 1 : 0;
  bytes[6] = static_cast<char>(std::clamp(settings.duration_type, 0, 2));
  bytes[7] = static_cast<char>(std::clamp(settings.restriction, 0, 255));
  for (size_t i = 0; i < count; ++i) {
    const OperatorAccount& account = accounts[i];
    size_t at = kAccountHeaderSize + kAccountRecordSize * i;
    PutField(bytes, at, kNameWidth, account.name);
    PutField(bytes, at + kGroupAt, kGroupWidth, account.group);
    // Only table bits are stored, high byte first, matching what the parse reads.
    uint16_t bits = TablePrivilegeBits(account.privileges);
    bytes[at + kPrivilegeAt] = static_cast<char>(bits >> 8);
    bytes[at + kPrivilegeAt + 1] = static_cast<char>(bits & 0xFF);
    PutField(bytes, at + kHashAt, kHashWidth, account.hash);
  }
  return ScrambleBytes(bytes);
}
