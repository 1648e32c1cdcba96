// Device Fields: the values of one device log, in the formats rows store them in.
#include <cstdlib>
#include <functional>
#include <map>

#include "database/source_fields.h"
#include "database/value_formats.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "reports/cert_hash.h"
#include "reports/log_scan.h"

namespace {

using D = report_device_struct;
using Value = std::function<std::string(const D&, const RowContext&)>;

// A client's live record states its result in words; a device log states it as stored.
std::string ErasureResult(const D& d, const RowContext& row) {
  // A stored log's text is returned unchanged. A live record is reduced to one word by substring,
  // checking "Passed" before "Failed": text holding both reads PASSED, and text holding neither
  // reads PARTIAL.
  if (!row.live) return d.result_text;
  if (d.result_text.find("Passed") != std::string::npos) return "PASSED";
  if (d.result_text.find("Failed") != std::string::npos) return "FAILED";
  return "PARTIAL";
}

std::string HealthScore(const D& d, const RowContext& row) {
  if (!row.live) return d.health_score;
  // A live score is reformatted to two decimals, so "87.456" becomes "87.46". Text strtod can't
  // parse becomes "0.00".
  return FormatText("%2.2f", std::strtod(d.health_score.c_str(), nullptr));
}

// The short key a stored certification hash is looked up by.
std::string SecurityKey(const D& d, const RowContext&) {
  std::string key;
  // A hash made only of blanks counts as empty. ComputeShortHash is then skipped and the key stays
  // empty.
  std::string hash = TrimBlanks(d.stored_hash);
  if (!hash.empty()) ComputeShortHash(hash, &key);
  return key;
}

// Each date or time entry reads the clock when it is called.
std::tm Now() { return LocalTime(DateNow()); }

// Built once on first use as a function-local static and shared by every call. Keys must match the
// names DeviceFields lists. Maximum LBA is printed in uppercase hex, e.g. 1000 gives "3E8", while
// Power On Hours stays decimal.
const std::map<std::string, Value>& Values() {
  static const std::map<std::string, Value> kValues = {
      {"Manufacturer", [](const D& d, const RowContext&) { return d.manufacturer; }},
      {"Model", [](const D& d, const RowContext&) { return d.model; }},
      {"Serial Number", [](const D& d, const RowContext&) { return d.serial; }},
      {"WWN", [](const D& d, const RowContext&) { return d.wwn; }},
      {"Microcode Revision", [](const D& d, const RowContext&) { return d.firmware; }},
      {"Capacity", [](const D& d, const RowContext&) { return d.capacity; }},
      {"Maximum LBA",
       [](const D& d, const RowContext&) { return FormatText("%llX", static_cast<unsigned long long>(d.max_lba)); }},
      {"Block Size", [](const D& d, const RowContext&) { return d.block_size; }},
      {"RPM", [](const D& d, const RowContext&) { return d.rpm; }},
      {"Form Factor", [](const D& d, const RowContext&) { return d.form_factor; }},
      {"Device Type", [](const D& d, const RowContext&) { return d.device_type; }},
      {"Health Score", HealthScore},
      {"Grade", [](const D& d, const RowContext&) { return d.grade; }},
      {"Reallocated Sectors", [](const D& d, const RowContext&) { return d.glist_end; }},
      {"Power On Hours",
       [](const D& d, const RowContext&) { return FormatText("%lld", static_cast<long long>(d.power_on_hours)); }},
      {"FlexString1", [](const D& d, const RowContext&) { return d.flex[0]; }},
      {"FlexString2", [](const D& d, const RowContext&) { return d.flex[1]; }},
      {"FlexString3", [](const D& d, const RowContext&) { return d.flex[2]; }},
      {"FlexString4", [](const D& d, const RowContext&) { return d.flex[3]; }},
      {"Third Party Verify", [](const D& d, const RowContext&) { return d.external_status; }},
      {"Device Summary",
       [](const D& d, const RowContext&) {
         // Example: serial S1, capacity 500GB, manufacturer M, model X and type HDD give "[S1]
         // 500GB M X HDD". Empty parts leave doubled spaces.
         return FormatText("[%s] %s %s %s %s", d.serial.c_str(), d.capacity.c_str(), d.manufacturer.c_str(),
                           d.model.c_str(), d.device_type.c_str());
       }},
      {"Erasure Summary",
       [](const D& d, const RowContext& r) {
         // Goes through ErasureResult, so the summary follows the same live-versus-stored rule,
         // e.g. "Method - PASSED".
         return FormatText("%s - %s", d.method.c_str(), ErasureResult(d, r).c_str());
       }},
      {"Erasure Method", [](const D& d, const RowContext&) { return d.method; }},
      {"Erasure Results", ErasureResult},
      {"Erasure Reason", [](const D& d, const RowContext&) { return d.short_reason; }},
      {"Erasure Duration", [](const D& d, const RowContext&) { return DbDuration(d.duration_hours); }},
      {"Erasure Start Date", [](const D& d, const RowContext&) { return DbDate(d.start_date, Now()); }},
      {"Erasure Start Time", [](const D& d, const RowContext&) { return DbTime(d.start_time, Now()); }},
      {"Erasure Start DateTime",
       [](const D& d, const RowContext&) {
         // One clock reading serves both parts, so the date and the time come from the same
         // moment.
         std::tm now = Now();
         return DbDate(d.start_date, now) + " " + DbTime(d.start_time, now);
       }},
      {"Erasure End Date", [](const D& d, const RowContext&) { return DbDate(d.end_date, Now()); }},
      {"Erasure End Time", [](const D& d, const RowContext&) { return DbTime(d.end_time, Now()); }},
      {"Erasure End DateTime",
       [](const D& d, const RowContext&) {
         // As for the start DateTime, a single reading keeps both parts consistent.
         std::tm now = Now();
         return DbDate(d.end_date, now) + " " + DbTime(d.end_time, now);
       }},
      {"Erasure Operator", [](const D& d, const RowContext&) { return d.operator_name; }},
      {"Erasure Rule", [](const D& d, const RowContext&) { return d.rule; }},
      {"Erasure Security Hash", [](const D& d, const RowContext&) { return TrimBlanks(d.stored_hash); }},
      {"Erasure Security Key", SecurityKey},
      {"System Asset ID",
       [](const D& d, const RowContext& r) { return d.asset_id.empty() ? r.sys->asset_id : d.asset_id; }},
      {"Location1", [](const D& d, const RowContext&) { return d.location1; }},
      {"Location2", [](const D& d, const RowContext&) { return d.location2; }},
  };
  return kValues;
}

}  // namespace

std::string DeviceFieldValue(const std::string& field, const RowContext& row) {
  const report_device_struct* dev = RowDevice(row);
  auto it = Values().find(field);
  // The device and the lookup are both checked before the call. An unknown field, or a row with no
  // device of its own and none in its system, yields empty.
  if (dev == nullptr || it == Values().end()) return {};
  return it->second(*dev, row);
}
