/*
 * Converts between the profile record and the text of the profile file, driven by the ProfileKeys
 * table. The writer walks the table in its own order and emits a section header whenever the
 * section changes, then appends the three erasure sequences. The reader first applies presets and
 * test switches. It then reads the table's rows section by section in ProfileReadSections order,
 * lets a few rows follow older keys, fixes the verify value, fills empty paths and names, and can
 * rebuild the purge sequences.
 */
#include "profiles/profile_format.h"

#include <cstdio>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "profiles/erase_sequences.h"
#include "profiles/profile_keys.h"

namespace {

using PS = ProductSettings;

// The key is padded with blanks to the row's column before "= ": for "TID" with column 24, 21
// blanks follow it. A key as long as the column or longer gets no padding.
std::string Line(const ProfileKey& row, const std::string& key, const std::string& value) {
  std::string line = key;
  if (line.size() < static_cast<size_t>(row.column)) line.append(static_cast<size_t>(row.column) - line.size(), ' ');
  line += "= " + value;
  if (row.flags & kTrailingBlank) line += ' ';
  line += '\n';
  if (row.flags & kBlankLineAfter) line += '\n';
  return line;
}

std::string Quoted(const std::string& value) { return "\"" + IniSafeString(value) + "\""; }

// kFixedOne is tested first, so such a row is written as 1 whatever its member holds.
std::string WrittenValue(const ProductSettings& s, const ProfileKey& row) {
  if (row.flags & kFixedOne) return "1";
  switch (row.type) {
    case KeyType::kString:
      return Quoted(KeyValueText(s, row));
    case KeyType::kSpeedAction:
      // "%lf" prints six decimals, so "Abort" with 5 is written as "Abort < 5.000000", which the
      // reader's sscanf splits back.
      return Quoted(FormatText("%s < %lf", s.min_speed_action.c_str(), s.min_speed));
    case KeyType::kInt:
      // A stored 2 is not an interface mode the clients know; it is written as 1.
      if (row.key == "PHYSICAL_INTERFACE_ACTIVE" && s.physical_interface_active == 2) return "1";
      return KeyValueText(s, row);
    default:
      return KeyValueText(s, row);
  }
}

// Clamps the stored count: -3 gives 0, and anything above kMaxAutoReports gives kMaxAutoReports.
int AutoReportCount(const ProductSettings& s) {
  int n = s.autogenerate_report_types;
  if (n < 0) return 0;
  return n > kMaxAutoReports ? kMaxAutoReports : n;
}

// Each case passes the member itself to GetIniValue, so a key the text lacks keeps the value
// already held.
void ReadRow(const std::string& text, const ProfileKey& row, ProductSettings& s) {
  const std::string& key = row.Lookup();
  switch (row.type) {
    case KeyType::kInt:
      GetIniValue(text, row.section, key, s.*std::get<int PS::*>(row.member));
      break;
    case KeyType::kUInt64: {
      // The 64-bit member goes through an int64_t and is stored back only when GetIniValue reports
      // it found the key.
      int64_t v = static_cast<int64_t>(s.*std::get<uint64_t PS::*>(row.member));
      if (GetIniValue(text, row.section, key, v)) s.*std::get<uint64_t PS::*>(row.member) = static_cast<uint64_t>(v);
      break;
    }
    case KeyType::kDouble:
      GetIniValue(text, row.section, key, s.*std::get<double PS::*>(row.member));
      break;
    case KeyType::kString:
      GetIniValue(text, row.section, key, s.*std::get<std::string PS::*>(row.member), row.capacity);
      break;
    case KeyType::kSpeedAction: {
      std::string value;
      GetIniValue(text, row.section, key, value);
      if (value.empty()) break;
      char action[kShortCapacity + 1] = {};
      char separator[kShortCapacity + 1] = {};
      double speed = s.min_speed;
      // "Fail < 20.0" gives n = 3, action "Fail" and speed 20; a lone "Abort" gives n = 1 and
      // changes only the action. The middle word is read and dropped.
      int n = std::sscanf(value.c_str(), "%31s %31s %lf", action, separator, &speed);
      if (n >= 1) s.min_speed_action = action;
      if (n >= 3) s.min_speed = speed;
      break;
    }
    case KeyType::kReportList:
      // The count comes from AUTOGENERATE_REPORT_TYPES, which the table places earlier in the same
      // section; count 2 reads AUTOGENERATE_REPORT_0 and AUTOGENERATE_REPORT_1.
      for (int i = 0; i < AutoReportCount(s); ++i) {
        GetIniValue(text, row.section, FormatText("%s%d", row.key.c_str(), i), s.autogenerate_report[i], 63);
      }
      break;
  }
}

// Rows whose reading follows a rule of its own rather than a plain lookup.
bool ReadSpecialRow(const std::string& text, const ProfileKey& row, ProductSettings& s) {
  if (row.key == "3RD_PARTY_TARGET_RATE") {
    // The older form says one drive in n.
    int one_in = -1;
    GetIniValue(text, row.section, "3RD_PARTY_VERIFY_RATE", one_in);
    if (one_in != -1) {
      // One drive in n becomes a percentage by integer division: 5 gives 20, 3 gives 33, and 0
      // gives 0.
      s.third_party_target_rate = one_in == 0 ? 0 : 100 / one_in;
      return true;
    }
    return false;
  }
  if (row.key == "POST_PROCESS_POWERDOWN") {
    // When [SWITCH_ERASURE] lacks the key, it is looked for under [POST_ERASURE] instead.
    if (!GetIniValue(text, row.section, row.key, s.post_process_powerdown)) {
      GetIniValue(text, "[POST_ERASURE]", row.key, s.post_process_powerdown);
    }
    return true;
  }
  return false;
}

// Runs before every read, so a key missing from the new profile takes its preset, or 0 for a test
// switch, rather than the value left by the previous profile.
void ApplyPresets(ProductSettings& s) {
  for (const ProfileKey& row : ProfileKeys()) {
    if (row.preset != nullptr) SetKeyValueText(s, row, row.preset);
    if (row.flags & kTestSwitch) SetKeyValueText(s, row, "0");
  }
}

// Spot verification with no count first takes the older SPOT_VERIFY, then 1000; slice verification
// with no value takes 10.
void FixVerifyValue(const std::string& text, ProductSettings& s) {
  if (s.verify_method == 0 && s.verify_value == 0) GetIniValue(text, "[ERASURE]", "SPOT_VERIFY", s.verify_value);
  if (s.verify_method == 0 && s.verify_value == 0) s.verify_value = 1000;
  if (s.verify_method == 1 && s.verify_value == 0) s.verify_value = 10;
}

// Only the log and report folders are turned to backslashes; the archive folder and names are
// filled but left as they are.
void FillEmptyValues(ProductSettings& s) {
  if (s.archive_name.empty()) s.archive_name = "Archive_<SYSID>__<YEAR><MONTH><DAY>__<TYPE>";
  if (s.archive_folder.empty()) s.archive_folder = "Archives";
  if (s.default_log_folder.empty()) s.default_log_folder = "logs\\<YEAR>\\<MONTH_STR>";
  if (s.report_folder.empty()) s.report_folder = "Reports\\<YEAR>\\<MONTH_STR>";
  ToBackslashes(s.default_log_folder);
  ToBackslashes(s.report_folder);
  if (s.report_filename.empty()) s.report_filename = "<YEARMON>_<DOCID>";
  if (s.report_filename_onepage.empty()) s.report_filename_onepage = "<YEARMON>_<DOCID>";
}

}  // namespace

std::string FormatProductINI(const ProductSettings& s) {
  std::string out;
  std::string section;
  for (const ProfileKey& row : ProfileKeys()) {
    if (!row.Written()) continue;
    if (row.section != section) {
      section = row.section;
      // [COMMENT] opens the file with no blank lines before it; every later header is preceded by
      // two line ends.
      out += section == "[COMMENT]" ? section + "\n" : "\n\n" + section + "\n";
    }
    if (row.type == KeyType::kReportList) {
      for (int i = 0; i < AutoReportCount(s); ++i) {
        out += Line(row, FormatText("%s%d", row.key.c_str(), i), Quoted(s.autogenerate_report[i]));
      }
      continue;
    }
    out += Line(row, row.key, WrittenValue(s, row));
  }
  // The sequence sections always come after all table sections.
  out += WriteEraseSequence("[FILTER_PURGE]", s.purge);
  out += WriteEraseSequence("[FILTER_CLEAR]", s.clear);
  out += WriteEraseSequence("[FILTER_GENERAL]", s.general);
  return out;
}

void ParseProductINI(const std::string& text, ProductSettings& s, const ProfileReadOptions& options) {
  ApplyPresets(s);
  for (const std::string& section : ProfileReadSections()) {
    if (section == "[PRINTER]" && !options.read_printer) continue;
    for (const ProfileKey& row : ProfileKeys()) {
      if (row.section != section || !row.Read()) continue;
      if (!ReadSpecialRow(text, row, s)) ReadRow(text, row, s);
    }
    // Runs after the whole [ERASURE] section is read, so VERIFY_METHOD and VERIFY_VALUE are both
    // in place.
    if (section == "[ERASURE]") FixVerifyValue(text, s);
  }
  FillEmptyValues(s);
  // Runs after FillEmptyValues, on the same text.
  if (options.rebuild_sequences) SetupPurgeSequences(text, s);
}
