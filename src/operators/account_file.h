// The account file's bytes: a 10-byte header and 128-byte operator records, the whole file
// scrambled. Pure conversions; the store reads and writes the file.
#pragma once

#include <string>
#include <vector>

#include "operators/operators.h"

// Most bytes the file is read in: the header and kOperatorLimit records.
constexpr size_t kAccountHeaderSize = 10;
constexpr size_t kAccountRecordSize = 128;
constexpr size_t kAccountFileLimit = kAccountHeaderSize + kAccountRecordSize * kOperatorLimit;  // 25,610

struct AccountFileContent {
  OperatorSettings settings;
  std::vector<OperatorAccount> accounts;
  // Each taken record's privilege bytes as stored (0x00FF or unknown bits included), in the
  // order of `accounts`.
  std::vector<uint16_t> stored_privileges;
  long header_count = 0;     // the header's count as written (0 for text that is no number)
  size_t records_read = 0;   // whole records present after the header
};

// The bits of the privilege table's rows (others are not kept).
uint16_t TablePrivilegeBits(uint16_t bits);

// Reads stored (scrambled) bytes. Takes min(header count, kOperatorLimit, records read)
// records; a record whose privilege bytes read 0x00FF has none; an empty name or a name
// already taken (exact case) is skipped. Never fails: missing parts read as empty.
AccountFileContent ParseAccountFile(const std::string& stored);

// The stored (scrambled) bytes of the header and at most kOperatorLimit records; fields are
// cut to their width less one and NUL-terminated.
std::string FormatAccountFile(const OperatorSettings& settings, const std::vector<OperatorAccount>& accounts);
