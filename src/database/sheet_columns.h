// The column names of a Google Sheets profile, read from the sheet-to-JSON service that its
// SERVER value names; they become the profile's system attribute names.
#pragma once

#include <string>
#include <vector>

#include "database/db_profile.h"

// The keys of the first object in a JSON answer, in order: string contents and escapes are
// honoured, so a value holding a comma or a quote never yields a name. At most `limit`
// names, each cut at 127 characters.
std::vector<std::string> FirstRowKeys(const std::string& json, size_t limit);

// The profile's API-key header line "name: value"; empty when the profile names no key.
std::string SheetApiKeyHeader(const DatabaseProfile& profile);

// 1 with `names` filled when the profile's SERVER holds the Sheets service word
// (config/hosts.ini SHEETS; empty never matches) and the sheet answered with a row; else 0
// and `names` untouched. The service is asked a bounded number of times.
int SheetColumnNames(const DatabaseProfile& profile, std::vector<std::string>& names);
