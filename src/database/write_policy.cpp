/*
 * Builds the look-up that finds the row a write may update, and decides from the row found whether
 * to update it, both under the profile's overwrite_days policy. LookupFor fills a LookupRequest
 * with the table, key column and value, nth, result column, a date column with its limit from
 * PolicyDateLimit, and, under the asset-ID policy, a secondary key. The look-up then runs
 * elsewhere. UpdateDue takes the row id and stored result that look-up returned and gives the
 * insert-or-update choice.
 */
#include "database/write_policy.h"

#include "database/row_key.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

constexpr std::time_t kNeverUpdateLookBack = 259200;  // an unfinished row is completed within 3 days
constexpr std::time_t kDay = 86400;

const std::string& ColumnName(const DatabaseModel& model, int table, int column) {
  static const std::string kNone;
  return column < 0 ? kNone : model.tables[table].columns[column].name;
}

}  // namespace

std::string PolicyDateLimit(int overwrite_days, const std::string& column_type, std::time_t now) {
  // Always Update and Update by Asset ID have no date limit. LookupFor then sets no date column,
  // so the look-up spans every date.
  if (overwrite_days == kPolicyAlwaysUpdate || overwrite_days == kPolicyUpdateAssetId) return {};
  // A policy of 30 days puts the cut-off 30 × 86400 = 2,592,000 seconds before now. Never Update
  // uses the fixed look-back instead.
  std::time_t limit = overwrite_days == kPolicyNeverUpdate ? now - kNeverUpdateLookBack : now - overwrite_days * kDay;
  std::tm t = LocalTime(limit);
  // The type is matched case-insensitively, so "DATETIME" or "Timestamp" gets date-and-time text
  // and any other type gets the date alone.
  std::string type = LowerCase(column_type);
  // Zero-padded, so that text date columns compare the same way date columns do.
  if (type.find("datetime") != std::string::npos || type.find("timestamp") != std::string::npos) {
    return FormatText("%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
  }
  return FormatText("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

bool UpdateDue(int overwrite_days, const std::string& row_id, const std::string& stored_result) {
  // An empty row id means the look-up found no row, and FindLatestEntry also leaves it empty when
  // the query fails, so the row is inserted. An id starting with 'r' is likewise not updated.
  if (row_id.empty() || row_id[0] == 'r') return false;
  // Under "Never Update" only an unfinished entry is completed by the final one.
  if (overwrite_days == kPolicyNeverUpdate) return stored_result.find("PARTIAL") != std::string::npos;
  // Under every other policy, any row found is overwritten.
  return true;
}

bool LookupFor(const DatabaseModel& model, int table, const RowContext& row, int nth, LookupRequest& request) {
  const ModelTable& t = model.tables[table];
  // The id column's name becomes the look-up key, so it must index a real column.
  if (t.id_column < 0 || t.id_column >= static_cast<int>(t.columns.size())) {
    WriteLog("Bad indexing field for this table.\n", 0);
    return false;
  }
  // Starting from a fresh request keeps fields from an earlier call out of this one.
  request = LookupRequest{};
  request.key_value = RowKeyValue(model, table, row);
  if (request.key_value.empty()) {
    WriteLog("No serial number so skipping\n", 0);
    return false;
  }
  const int policy = model.profile.overwrite_days;
  // Callers read rows[nth - 1], so an nth below 1 is raised to 1, the newest row.
  request.nth = nth < 1 ? 1 : nth;
  request.table = t.name;
  request.key_column = t.columns[t.id_column].name;
  // When the result is unmapped, ColumnMappedTo gives a negative index and ColumnName gives the
  // empty name.
  request.result_column = ColumnName(model, table, ColumnMappedTo(model, table, {"Erasure Results"}));
  int date = ColumnMappedTo(model, table,
                            {"Processing DateTime", "Erasure End DateTime", "Erasure Start DateTime",
                             "Processing Date", "Erasure End Date", "Erasure Start Date"});
  if (date >= 0) {
    request.date_limit = PolicyDateLimit(policy, t.columns[date].type, DateNow());
    // The date column is set only together with a non-empty limit, so a look-up never gets one
    // without the other.
    if (!request.date_limit.empty()) request.date_column = t.columns[date].name;
  }
  if (policy == kPolicyUpdateAssetId) {
    int asset = ColumnMappedTo(model, table, {"System Asset ID"});
    if (asset >= 0) {
      request.second_value = ColumnValue(model, table, asset, row).text;
      // An empty asset value leaves second_column empty, so the look-up uses the primary key alone
      // and the row is still written.
      if (request.second_value.empty()) {
        WriteLog("No secondary serial number so disabling\n", 0);
      } else {
        request.second_column = t.columns[asset].name;
      }
    }
  }
  return true;
}
