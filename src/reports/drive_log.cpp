/*
 * Parses the text of one drive log into a report_device_struct plus a list of notes for the
 * report. ParseDriveLog requires the start marker near the top, decides the result from the text
 * after the results label, and then runs each reader over the same text in a fixed order. Labelled
 * values come through LabelReader, which searches only up to the separator after the device
 * information; system-group labels are searched only from the start marker on. Values are mostly
 * cut to fixed widths with KeepWidth, and a label that is absent leaves its field as it was.
 */
#include "reports/drive_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "profiles/report_grade_table.h"
#include "reports/log_format.h"
#include "reports/log_scan.h"

namespace {

using DeviceText = std::string report_device_struct::*;

// The "Grade " field of a drive record (23 characters and its end): a grade file may name
// longer grades, which the log's value then matches only cut to the same length.
constexpr size_t kGradeWidth = 24;

// One row of the plain copy table: the label searched for, the width its value is cut to, the
// member it fills, and whether the search starts at the start marker instead of at the beginning
// of the text.
struct TextLabel {
  const char* label;
  size_t width;
  DeviceText field;
  bool system_group;
};

// Labelled values copied as they stand (cut to their width).
const TextLabel kTextLabels[] = {
    {"Manufacturer", 64, &report_device_struct::manufacturer, false},
    {"Model", 64, &report_device_struct::model, false},
    {"Serial Number", 64, &report_device_struct::serial, false},
    {"Serial Number Alt", 64, &report_device_struct::serial_alt, false},
    {"Drive RPM", 24, &report_device_struct::rpm, false},
    {"Form Factor", 24, &report_device_struct::form_factor, false},
    {"Device Type", 32, &report_device_struct::device_type, false},
    {"System Name", 48, &report_device_struct::system_name, false},
    {"Location 1", 48, &report_device_struct::location1, false},
    {"Location 2", 48, &report_device_struct::location2, false},
    {"System Manufacturer", 64, &report_device_struct::sys_manufacturer, true},
    {"System Model", 64, &report_device_struct::sys_model, true},
    {"System SKU", 64, &report_device_struct::sys_sku, true},
    {"System Version", 64, &report_device_struct::sys_version, true},
    {"System BIOS Date", 64, &report_device_struct::bios_date, true},
    {"System BIOS Version", 64, &report_device_struct::bios_version, true},
    {"System Asset ID", 64, &report_device_struct::asset_id, true},
    {"System Chassis Type", 64, &report_device_struct::chassis_type, true},
    {"System Serial Number", 48, &report_device_struct::sys_serial, true},
    {"System Memory", 48, &report_device_struct::sys_memory, true},
    {"Original Product Key", 30, &report_device_struct::product_key, false},
    {"Operator", 64, &report_device_struct::operator_name, false},
    {"NAA WWN", 24, &report_device_struct::wwn, false},
    {"Health Score", 8, &report_device_struct::health_score, false},
    {"GradeFile", 128, &report_device_struct::grade_file, false},
    {"Grade ", kGradeWidth, &report_device_struct::grade, false},
    {"Port Config", 128, &report_device_struct::port_config, false},
    {"Asset Tag", 32, &report_device_struct::asset_tag, false},
    {"Service Tag", 32, &report_device_struct::service_tag, false},
    {"Version ID", 16, &report_device_struct::version_id, false},
    {"CLEI Code Number", 16, &report_device_struct::clei_code, false},
    {"Boot Version", 16, &report_device_struct::boot_version, false},
    {"Hardware Version", 16, &report_device_struct::hardware_version, false},
    {"ROM Version", 16, &report_device_struct::rom_version, false},
    {"Motherboard Assembly Number", 16, &report_device_struct::mb_assembly, false},
    {"Motherboard Serial Number", 16, &report_device_struct::mb_serial, false},
    {"Motherboard Revision Number", 16, &report_device_struct::mb_revision, false},
    {"Model Revision Number", 16, &report_device_struct::model_revision, false},
    {"Top Assembly Part Number", 16, &report_device_struct::top_assembly_pn, false},
    {"Top Assembly Revision", 16, &report_device_struct::top_assembly_rev, false},
    {"Hardware Board Revision", 16, &report_device_struct::hw_board_rev, false},
    {"SFP Module Assembly PN", 16, &report_device_struct::sfp_pn, false},
    {"SFP Module Revision Number", 16, &report_device_struct::sfp_revision, false},
    {"SFP Module Serial Number", 16, &report_device_struct::sfp_serial, false},
};

// Up to four spellings of one result. Unused slots are null, and ReadResult skips them.
struct ResultWords {
  const char* words[4];
  const char* text;
  int code;
};

// Searched in this order; the first hit decides.
const ResultWords kResultWords[] = {
    {{"Errors!", "Errors_"}, "Inspection Required", 2},
    {{"Passed!", "Passed_", "Complete!", "Complete_"}, "PASSED", 1},
    {{"Failed!", "Failed_"}, "FAILED", 2},
    {{"Destroyed!", "Destroyed_"}, "Destroyed", 2},
    {{"Repurposed"}, "Repurposed", 2},
};

// Plain substring test, case-sensitive.
bool Contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

// The labelled lines of one log, bounded by the separator that follows the device lines.
class LabelReader {
 public:
  // limit_ stays npos when the device-information heading is missing or no separator follows it.
  // In that case Any is false and every Get fails. Without a start marker, system labels are
  // searched from the beginning.
  explicit LabelReader(const std::string& text) : text_(text) {
    size_t info = text.find(kDeviceInformation);
    if (info != std::string::npos) limit_ = text.find(kLogSeparator, info);
    size_t marker = text.find(kStartedMarker);
    system_from_ = marker == std::string::npos ? 0 : marker;
  }

  bool Any() const { return limit_ != std::string::npos; }
  size_t Limit() const { return limit_; }

  // On success the value is cut to `width` and stored. On failure `out` is not touched, so a field
  // keeps what it held and a later Get into the same field overrides an earlier one. The trailing
  // blanks in labels such as "Grade " and "Rule  " are part of the text searched for.
  bool Get(const char* label, size_t width, std::string& out, bool system_group = false) const {
    if (!Any()) return false;
    size_t at = FindIn(text_, label, system_group ? system_from_ : 0, limit_);
    std::string value;
    if (at == std::string::npos || !ValueAfterLabel(text_, at, value)) return false;
    out = KeepWidth(value, width);
    return true;
  }

  // Empty when the label is absent.
  std::string Text(const char* label, size_t width = 256) const {
    std::string value;
    Get(label, width, value);
    return value;
  }

 private:
  const std::string& text_;
  size_t limit_ = std::string::npos;
  size_t system_from_ = 0;
};

// From pos up to, and not including, the end of its line.
std::string LineAt(const std::string& text, size_t pos) {
  return text.substr(pos, LineEnd(text, pos) - pos);
}

// An empty word or "-1" gives "N/A"; any other word is kept to 16 characters.
std::string GlistCount(const std::string& word) {
  return word.empty() || word == "-1" ? "N/A" : KeepWidth(word, 16);
}

// Forces the ".xml" extension and keeps the base name only: the log is written by a client
// and must not point the reader at files outside its own folder.
std::string SystemInfoFileName(const std::string& value) {
  // For example, "C:\logs\sys01.txt" gives "sys01.xml", "a.b.c" gives "a.b.xml", and a name
  // without a dot just gets ".xml". The result is cut to 52 characters.
  std::string name = value;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return KeepWidth(name + ".xml", 52);
}

// Reads the text after the last '=' or, failing that, after " in ", and tries three shapes in
// turn. For example, "= 1:30 (hr:min)" gives 1.5 hours, "in 2 hrs 15 min" gives 2.25, and
// "01:00:36" gives 1.01. A line matching none leaves duration_hours unchanged.
void ReadDuration(const std::string& line, report_device_struct& dev) {
  size_t from = line.find_last_of('=');
  if (from == std::string::npos) {
    from = line.find(" in ");
    if (from == std::string::npos) return;
    from += 3;
  } else {
    from += 1;
  }
  std::string rest = line.substr(from);
  double h = 0, m = 0;
  int hh = 0, mm = 0, ss = 0;
  if (Contains(rest, "(hr:min)")) {
    if (std::sscanf(rest.c_str(), "%lf:%lf", &h, &m) == 2) dev.duration_hours = h + m / 60.0;
  } else if (Contains(rest, "hrs")) {
    if (std::sscanf(rest.c_str(), "%lf hrs %lf min", &h, &m) == 2) {
      dev.duration_hours = h + m / 60.0;
    }
  } else if (std::sscanf(rest.c_str(), "%d:%d:%d", &hh, &mm, &ss) == 3) {
    dev.duration_hours = hh + mm / 60.0 + ss / 3600.0;
  }
}

// Walks every " Reason :" in order and stops at the first one with an empty value. Lines deferring
// verification are always skipped, and offline timeouts are skipped after the results label.
// Reasons after the results label add no note, but each reason kept, wherever it is, replaces
// short_reason, so the last one wins.
void ReadReasons(const std::string& text, size_t results, report_device_struct& dev,
                 std::vector<LogNote>& notes) {
  size_t pos = 0;
  for (;;) {
    size_t at = text.find(" Reason :", pos);
    if (at == std::string::npos) return;
    std::string value;
    ValueAfterLabel(text, at, value);
    if (value.empty()) return;
    std::string line = LineAt(text, at);
    // pos moves past this line before any continue, so skipped lines are not found again.
    pos = LineEnd(text, at);
    bool after_results = results != std::string::npos && at > results;
    if (Contains(line, "Verify will be done at a later time.")) continue;
    if (after_results && Contains(line, "Offline timeout")) continue;
    value = KeepWidth(value, 256);
    if (Contains(value, "Verification -")) {
      value = "Failed Verification";
    } else if (Contains(value, "Unreadable Blk -")) {
      value = "Failed Read";
    } else if (Contains(value, "Unwritable Blk -")) {
      value = "Failed Write";
    }
    if (!after_results) notes.push_back({kNoteWarning, value, false});
    dev.short_reason = KeepWidth(value, 63);
  }
}

// The block runs from the line after "User Fields:" to "System Information:", else to the
// separator, else to the end of the text. Each field is the text before the next colon as its name
// and the rest of that line as its value. At most kMaxDeviceUserFields fields are read.
void ReadUserFields(const std::string& text, report_device_struct& dev) {
  size_t head = text.find("User Fields:");
  if (head == std::string::npos) return;
  size_t start = LineEnd(text, head);
  size_t end = text.find("System Information:", start);
  if (end == std::string::npos) end = text.find(kLogSeparator, start);
  if (end == std::string::npos) end = text.size();
  // The count is the number of fields read, so a twelfth field counts too.
  size_t pos = start;
  while (pos < end && static_cast<int>(dev.user_fields.size()) < kMaxDeviceUserFields) {
    size_t colon = text.find(':', pos);
    if (colon == std::string::npos || colon >= end) break;
    size_t name_from = text.find_first_not_of(" \t\n", pos);
    std::string name = name_from < colon ? TrimBlanks(text.substr(name_from, colon - name_from)) : "";
    size_t line_end = LineEnd(text, colon);
    std::string value = TrimBlanks(text.substr(colon + 1, line_end - colon - 1));
    // A name holding ".txt" is taken as a file path and cut to its base name without extension.
    // For example, "C:\fields\Bin.txt" becomes "Bin".
    if (Contains(name, ".txt")) {
      size_t slash = name.find_last_of("/\\");
      if (slash != std::string::npos) name = name.substr(slash + 1);
      size_t dot = name.find_last_of('.');
      if (dot != std::string::npos) name.resize(dot);
    }
    UserField field;
    field.name = KeepWidth(name, 80);
    field.value = KeepWidth(value, 80);
    dev.user_fields.push_back(field);
    pos = line_end;
  }
  dev.user_field_count = static_cast<int>(dev.user_fields.size());
}

// strtoul in base 16 also accepts a "0x" prefix. Only a word that starts with no hex digit fails;
// for example, "1A" gives 26 and "1Z" gives 1.
bool ParseHex(const std::string& word, unsigned int& out) {
  char* end = nullptr;
  unsigned long v = std::strtoul(word.c_str(), &end, 16);
  if (end == word.c_str()) return false;
  out = static_cast<unsigned int>(v);
  return true;
}

// The title depends on ata_version, so ReadLabels must run first. The table used is under the
// third occurrence of the title, or under the last one when there are fewer.
void ReadSmartTable(const std::string& text, report_device_struct& dev) {
  const char* title = dev.ata_version != 0 ? "D e v i c e    S m a r t    A n a l y s i s"
                                           : "D e v i c e    H e a l t h    A n a l y s i s";
  size_t used = std::string::npos;
  size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    size_t at = text.find(title, from);
    if (at == std::string::npos) break;
    used = at;
    from = at + 1;
  }
  if (used == std::string::npos) return;
  size_t header = text.find("ATTRIBUTE NAME", used);
  if (header == std::string::npos) return;
  size_t pos = LineEnd(text, header);
  if (pos >= text.size()) return;
  pos = LineEnd(text, pos + 1);  // the table starts on the second line after the header
  if (pos >= text.size()) return;
  // Steps past the newline to the start of the first row.
  ++pos;
  // Rows end at "SMART Scoring" after the title, else at the separator, else at the end of the
  // text. They also stop at kMaxSmartRows rows or at the first blank line.
  size_t end = text.find("SMART Scoring", used);
  if (end == std::string::npos) end = text.find(kLogSeparator, pos);
  if (end == std::string::npos) end = text.size();
  while (pos < end && static_cast<int>(dev.smart.size()) < kMaxSmartRows) {
    size_t line_end = std::min(LineEnd(text, pos), end);
    std::string line = text.substr(pos, line_end - pos);
    pos = line_end + 1;
    if (TrimBlanks(line).empty()) break;
    int attribute = ParseInt(WordAt(line, 0));
    unsigned int h2 = 0, h3 = 0;
    // A row whose first word is not a non-zero number, or whose seventh or eighth word is not hex,
    // is skipped without ending the table.
    if (attribute == 0 || !ParseHex(WordAt(line, 6), h2) || !ParseHex(WordAt(line, 7), h3)) {
      continue;
    }
    SmartRow row;
    row.attribute = attribute;
    // Joins the two hex words, the seventh shifted 16 bits left. For example, "1" and "2A" give
    // 0x1002A, which is 65578.
    row.raw = (static_cast<uint64_t>(h2) << 16) | h3;
    dev.smart.push_back(row);
    // Attribute 9 fills power_on_hours only when it is still zero after ReadLabels, so a non-zero
    // "Power on Hrs" label takes precedence.
    if (attribute == 9 && dev.power_on_hours == 0) {
      dev.power_on_hours = static_cast<int64_t>(row.raw);
    }
  }
}

// The date is the first word after the marker and the time is the third. start_seconds is -1 when
// they do not parse. The version is the first " v" after the start line, taken from the "v" to its
// line's end.
void ReadStartAndVersion(const std::string& text, size_t marker, report_device_struct& dev) {
  size_t line_end = LineEnd(text, marker);
  std::string rest = text.substr(marker + std::strlen(kStartedMarker),
                                 line_end - marker - std::strlen(kStartedMarker));
  dev.start_date = KeepWidth(WordAt(rest, 0), 12);
  dev.start_time = KeepWidth(WordAt(rest, 2), 12);
  dev.start_seconds = LogDateSeconds(dev.start_date, dev.start_time);
  size_t v = text.find(" v", line_end);
  if (v != std::string::npos) dev.software_version = KeepWidth(TrimBlanks(LineAt(text, v + 1)), 64);
}

// With no results label, an unfinished log is "Partial" with code 0 and returns true, while a
// finished one returns false. An unfinished log that has a results label also returns false.
// Otherwise the first word found decides, and the next line gives the end date, end time and
// duration.
bool ReadResult(const std::string& text, size_t results, bool unfinished,
                report_device_struct& dev) {
  if (results == std::string::npos) {
    if (!unfinished) return false;
    dev.result_text = "Partial";
    dev.result_code = 0;
    return true;
  }
  if (unfinished) return false;
  std::string region = text.substr(results);
  // The search covers everything from the results label to the end, and rows are tried in table
  // order. So an "Errors!" anywhere there beats a "Passed!" that comes first in the text.
  for (const ResultWords& r : kResultWords) {
    for (const char* w : r.words) {
      if (w != nullptr && Contains(region, w)) {
        dev.result_text = r.text;
        dev.result_code = r.code;
        size_t next = LineEnd(text, results);
        if (next < text.size()) {
          std::string line = LineAt(text, next + 1);
          dev.end_date = KeepWidth(WordAt(line, 0), 12);
          dev.end_time = KeepWidth(WordAt(line, 2), 12);
          ReadDuration(line, dev);
        }
        return true;
      }
    }
  }
  return false;
}

// The status is read only when a "HASH: " occurs within 600 characters after the heading, and it
// is searched between the heading and that hash.
void ReadExternalVerification(const std::string& text, report_device_struct& dev) {
  size_t block = text.find("KQR TOOLS CERTIFICATE OF COMPLIANCE");
  if (block == std::string::npos) return;
  size_t hash = FindIn(text, "HASH: ", block, block + 600);
  if (hash == std::string::npos) return;
  size_t status = FindIn(text, "Status", block, hash);
  std::string value;
  if (status != std::string::npos && ValueAfterLabel(text, status, value)) {
    dev.external_status = KeepWidth(value, 64);
  }
}

// Both values are searched after the block heading and bounded by the results position. A label
// that is not found leaves its field as it was.
void ReadSelfDiagnostic(const std::string& text, size_t results, report_device_struct& dev) {
  size_t block = text.find("S e l f    D i a g n o s t i c");
  if (block == std::string::npos) return;
  std::string value;
  size_t at = FindIn(text, "Actual Duration", block, results);
  if (at != std::string::npos && ValueAfterLabel(text, at, value)) {
    dev.selfdiag_duration = KeepWidth(value, 16);
  }
  at = FindIn(text, "Results", block, results);
  if (at != std::string::npos && ValueAfterLabel(text, at, value)) {
    dev.selfdiag_result = KeepWidth(value, 48);
  }
}

void ReadLabels(const std::string& text, const LabelReader& labels, report_device_struct& dev,
                std::vector<LogNote>& notes) {
  // The copy table runs first, then FlexString1 to FlexString4 fill flex[0] to flex[3].
  for (const TextLabel& l : kTextLabels) labels.Get(l.label, l.width, dev.*l.field, l.system_group);
  for (int i = 1; i <= 4; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "FlexString%d", i);
    labels.Get(label, 64, dev.flex[i - 1]);
  }
  // A serial with more than seven underscores whose first four characters match the model's is cut
  // to the part after its last underscore. For example, "ABCD_1_2_3_4_5_6_7_X9" with a model
  // starting "ABCD" gives "X9".
  if (std::count(dev.serial.begin(), dev.serial.end(), '_') > 7 &&
      std::strncmp(dev.serial.c_str(), dev.model.c_str(), 4) == 0) {
    dev.serial = dev.serial.substr(dev.serial.find_last_of('_') + 1);
  }

  std::string value;
  if (labels.Get("HW Type", 32, value)) dev.hw_type = ParseInt(value);
  // Without a "Method" label, the method is the line that follows the separator line, trimmed. It
  // becomes "Unknown" when still empty.
  if (!labels.Get("Method", 128, dev.method) && labels.Any() && labels.Limit() < text.size()) {
    size_t title = LineEnd(text, labels.Limit());
    if (title < text.size()) dev.method = KeepWidth(TrimBlanks(LineAt(text, title + 1)), 128);
  }
  if (dev.method.empty()) dev.method = "Unknown";
  // "? GB" and "0.0" are both reported as "Unknown"; any other capacity is kept.
  if (labels.Get("Capacity", 30, dev.capacity) &&
      (dev.capacity == "? GB" || dev.capacity == "0.0")) {
    dev.capacity = "Unknown";
  }
  if (labels.Get("Block Size", 64, value)) dev.block_size = KeepWidth(WordAt(value, 0), 8);
  labels.Get("Firmware", 24, dev.firmware);
  // Read after Firmware, so a Microcode label overrides it.
  labels.Get("Microcode", 24, dev.firmware);
  if (labels.Get("Max LBA", 32, value)) dev.max_lba = std::strtoull(value.c_str(), nullptr, 10);
  if (labels.Get("Glist Count", 64, value)) {
    // The second and fifth words of the value are the start and end counts.
    dev.glist_start = GlistCount(WordAt(value, 1));
    dev.glist_end = GlistCount(WordAt(value, 4));
  }
  if (labels.Get("Power on Hrs", 64, value)) dev.power_on_hours = ParseInt64(value);
  if (labels.Get("Uncorrectable", 32, value)) dev.uncorrectable = ParseInt(value);
  if (labels.Get("SSD Life", 32, value)) dev.ssd_life = ParseInt(value);
  if (labels.Get("ATA Version", 8, value)) dev.ata_version = ParseInt(value);
  // A note is added only for a non-empty rule that does not cover the entire drive. It holds the
  // rule, its comment and its plan on three lines.
  if (labels.Get("Rule  ", 52, dev.rule) && !dev.rule.empty() && !Contains(dev.rule, "Entire Drive")) {
    notes.push_back({kNoteRule,
                     dev.rule + "\n" + labels.Text("Rule_Comment", 255) + "\n" +
                         labels.Text("Rule_Plan", 255),
                     false});
  }
  // Uses grade, ata_version and health_score read above, with the width that the Grade field
  // allows. It must therefore follow the label reads.
  dev.grade_index = GradePositionOfLog(dev.grade_file, dev.grade, dev.ata_version, dev.health_score, kGradeWidth - 1);
  labels.Get("Erasure Plan", 64, dev.erasure_plan);
  // A method naming "Missing" replaces any plan read from a label. The plan note is added in every
  // case.
  if (Contains(dev.method, "Missing")) dev.erasure_plan = "E] Device never detected";
  notes.push_back({kNotePlan, dev.method + " -> " + dev.erasure_plan, true});
  if (labels.Get("BAD LBA LIST", 64, value)) {
    std::string first = WordAt(value, 1);
    // The first word is the count and the second the first bad LBA. The result is "N/A" when the
    // count is not positive or there is no second word.
    dev.first_bad_lba = ParseInt(WordAt(value, 0)) > 0 && !first.empty() ? KeepWidth(first, 24) : "N/A";
  }
  if (labels.Get("PowerSupply Qty", 32, value)) {
    // Clamped to 0 to 8; for example, "12" reads 8 supplies and "-1" reads none. Supply labels are
    // numbered from 1.
    int count = std::min(std::max(ParseInt(value), 0), 8);
    for (int i = 1; i <= count; ++i) {
      PowerSupply ps;
      labels.Get(("PowerSupply_" + std::to_string(i) + " SN").c_str(), 64, ps.serial);
      labels.Get(("PowerSupply_" + std::to_string(i) + " PN").c_str(), 64, ps.part);
      labels.Get(("PowerSupply_" + std::to_string(i) + " Watts").c_str(), 16, ps.watts);
      dev.power_supplies.push_back(ps);
    }
  }
  if (labels.Get("Price High", 32, value)) dev.price_high = ParseDouble(value);
  if (labels.Get("Price Low", 32, value)) dev.price_low = ParseDouble(value);
  if (labels.Get("Price Average", 32, value)) dev.price_average = ParseDouble(value);
  if (labels.Get("Price Auction", 32, value)) dev.price_auction = ParseDouble(value);
  // Stored only as a base name with ".xml".
  if (labels.Get("System Info File", 260, value) && !value.empty()) {
    dev.system_info_file = SystemInfoFileName(value);
  }
}

}  // namespace

// Reads the date as month/day/year and the time as H:M:S, and converts them as local time through
// mktime, which decides daylight saving because tm_isdst is -1. It returns -1 when either fails to
// parse, a field is out of range, or mktime fails. A day of 31 in a shorter month passes the
// check, and mktime carries it into the next month.
int64_t LogDateSeconds(const std::string& date, const std::string& time) {
  int mon = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
  if (std::sscanf(date.c_str(), "%d/%d/%d", &mon, &day, &year) != 3) return -1;
  if (std::sscanf(time.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return -1;
  if (mon < 1 || mon > 12 || day < 1 || day > 31 || year < 1970 || h < 0 || h > 23 || m < 0 ||
      m > 59 || s < 0 || s > 60) {
    return -1;
  }
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  std::time_t v = std::mktime(&t);
  return v == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(v);
}

bool ParseDriveLog(const std::string& text, bool unfinished, report_device_struct& dev,
                   std::vector<LogNote>& notes) {
  size_t marker = text.find(kStartedMarker);
  // Returns false before reading anything when the start marker is missing or lies at or beyond
  // kStartedMarkerWindow.
  if (marker == std::string::npos || marker >= kStartedMarkerWindow) return false;
  size_t results = text.find(kResultsLabel);
  // The other readers run even when this returns false, and its answer is what ParseDriveLog
  // returns. dev is filled over whatever it already held.
  bool taken = ReadResult(text, results, unfinished, dev);

  ReadStartAndVersion(text, marker, dev);
  LabelReader labels(text);
  // Must precede ReadSmartTable, whose title choice and power-on precedence depend on what the
  // labels set.
  ReadLabels(text, labels, dev, notes);
  ReadReasons(text, results, dev, notes);
  ReadSelfDiagnostic(text, results, dev);
  ReadUserFields(text, dev);
  ReadSmartTable(text, dev);
  ReadExternalVerification(text, dev);
  // Substring checks over the whole text. "Printed System Label" does not contain "Printed Label",
  // so the two label flags are independent.
  dev.uploaded = Contains(text, "Uploaded to Database");
  dev.label_printed = Contains(text, "Printed Label");
  dev.system_label_printed = Contains(text, "Printed System Label");
  return taken;
}
