// Privilege group files "Privileges\<group>.pvg": a scrambled settings text naming the
// group's privileges. Pure conversions; LoadPrivilegeGroup and SavePrivilegeGroup
// (operators.h) read and write the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Most bytes of a group file's text.
constexpr size_t kPrivilegeGroupFileLimit = 2048;

struct PrivilegeGroupContent {
  uint16_t privileges = 0;
  std::vector<std::string> unknown;  // entries that name no privilege of the table
};

// The stored (scrambled) bytes: "[PRIVILEGE_GROUP]", ENTRIES and PRIVILEGE_0.. in table
// order, CR LF line ends as every settings file is written.
std::string FormatPrivilegeGroup(uint16_t privileges);
// Reads at most kPrivilegeGroupFileLimit stored bytes; a missing or bad ENTRIES gives none.
PrivilegeGroupContent ParsePrivilegeGroup(const std::string& stored);

// "Privileges\<group>.pvg" below the server folder.
std::string PrivilegeGroupPath(const std::string& group);
