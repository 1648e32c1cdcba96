// Profile changes the database panel makes beyond plain field edits: the hash columns'
// mappings and the check that every text field can be stored.
#pragma once

#include <string>

#include "database/db_profile.h"

// Maps the columns HASH and HASH_KEY of `table` to the erasure security hash and key (those
// not mapped yet) and saves the profile to `path`. The columns themselves are added by
// ZPX_SQL_AddHashField. False, with the profile unchanged, when the mappings would pass
// kMaxMappings or the file cannot be written.
bool AddHashMapping(DatabaseProfile& profile, const std::string& table, const std::string& path);

// A settings value cannot hold `"`: the message naming the first field that does (SERVER,
// DATABASE, USER, PASSWORD, the API key name or value), or "" when all can be stored.
std::string ProfileTextProblem(const DatabaseProfile& profile);
