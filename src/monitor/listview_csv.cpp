/*
 * Turns the expected-systems CSV into a ListViewTable. LoadExpectedCsv resolves the name below the
 * config folder, checks the file with stat, reads the bytes and hands them to ParseExpectedCsv.
 * The parser splits the bytes at LF, reads the first line as column names that Recognise maps to
 * fields, and stores each later line's fields by position through Store. The rows are built in a
 * local table that is moved into the caller's only after every check passed, so a refused file
 * leaves the earlier table as it was.
 */
#include "monitor/listview_csv.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "netboot/net_text.h"
#include "platform/fs.h"

namespace {

// Which ExpectedSystem field a CSV column fills; kNone columns are read and dropped.
enum CsvColumn { kNone, kType, kRackId, kRackAsset, kSn, kDisks, kMac };

// TYPE must match whole, the others need only occur in the upper-cased name, tried in this order:
// "SYSTEM SN" gives kSn, and a name holding both "SN" and "MAC" gives kSn because SN is tested
// first.
CsvColumn Recognise(const std::string& name) {
  if (name == "TYPE") return kType;
  if (name.find("RACK-ID") != std::string::npos) return kRackId;
  if (name.find("RACK-ASSET") != std::string::npos) return kRackAsset;
  if (name.find("SN") != std::string::npos) return kSn;
  if (name.find("DISKS") != std::string::npos) return kDisks;
  if (name.find("MAC") != std::string::npos) return kMac;
  return kNone;
}

// A field without the blanks and double quotes around it.
std::string Field(const std::string& raw) {
  // Blanks, CR and double quotes are stripped from both ends, so the CR of CRLF lines goes too;
  // quotes inside a field stay, and a field of only such characters gives "".
  size_t begin = raw.find_first_not_of(" \t\r\"");
  if (begin == std::string::npos) return {};
  return raw.substr(begin, raw.find_last_not_of(" \t\r\"") - begin + 1);
}

// Splits at every comma with no quote handling: n commas give n+1 fields, so "a,,b" gives three
// fields and an empty line gives one empty field.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    fields.push_back(Field(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Splits at LF only; a final LF adds no empty line, and empty bytes give no lines at all, which
// ParseExpectedCsv reports as an empty file.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A later column of the same kind overwrites an earlier one. SN holds serial and model joined by
// "_": "ABC_X1" gives serial ABC and model X1, and without "_" the model is left as it was. DISKS
// goes through atoi and is clamped to 0..1000, so "12x" gives 12 and "-3" or plain text gives 0.
void Store(ExpectedSystem& s, CsvColumn column, const std::string& value) {
  switch (column) {
    case kType: s.type = CutText(value, kListViewShortText); break;
    case kRackId: s.rack_id = CutText(value, kListViewShortText); break;
    case kRackAsset: s.rack_asset = CutText(value, kListViewShortText); break;
    case kSn: {
      size_t underscore = value.find('_');
      s.serial = CutText(value.substr(0, underscore), kListViewShortText);
      if (underscore != std::string::npos) s.model = CutText(value.substr(underscore + 1), kListViewShortText);
      break;
    }
    case kDisks: s.expected_disks = std::max(0, std::min(std::atoi(value.c_str()), 1000)); break;
    case kMac: s.mac = CutText(value, kListViewShortText); break;
    case kNone: break;
  }
}

}  // namespace

// ".csv" is added only when neither ".csv" nor ".CSV" occurs anywhere in the name, so "a.Csv"
// becomes "a.Csv.csv". The config folder is resolved first, then the file below it; if either step
// yields nothing, so does this function.
std::optional<std::string> ExpectedCsvPath(const std::string& base, const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string file = name;
  if (file.find(".csv") == std::string::npos && file.find(".CSV") == std::string::npos) file += ".csv";
  auto config = fs::ResolveUnder(base, "config");
  if (!config) return std::nullopt;
  return fs::ResolveUnder(*config, file);
}

std::string ParseExpectedCsv(const std::string& bytes, ListViewTable& table) {
  // ParseExpectedCsv can be called with any bytes, so it repeats the size limit that
  // LoadExpectedCsv checks before reading.
  if (bytes.size() > kMaxCsvBytes) return "The CSV file is larger than 4 MiB.";
  if (bytes.find('\0') != std::string::npos) return "The CSV file holds NUL bytes: it is not a text file.";
  std::vector<std::string> lines = Lines(bytes);
  if (lines.empty()) return "The CSV file is empty.";
  std::vector<CsvColumn> columns;
  bool known = false;
  // Names are upper-cased before matching, so "Rack-Id" counts; a header in which no column is
  // recognised refuses the whole file.
  for (std::string name : SplitFields(lines[0])) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    columns.push_back(Recognise(name));
    known = known || columns.back() != kNone;
  }
  if (!known) return "The CSV file's first line names none of the columns TYPE, RACK-ID, RACK-ASSET, SN, DISKS, MAC.";
  ListViewTable loaded;
  // Lines that trim to nothing are skipped; any other line becomes a system, even one whose known
  // fields are all empty. Fields past the header's count are ignored, and missing ones keep their
  // defaults.
  for (size_t i = 1; i < lines.size(); ++i) {
    if (Field(lines[i]).empty()) continue;
    ExpectedSystem s;
    s.status = kStatusNotConnected;
    std::vector<std::string> fields = SplitFields(lines[i]);
    for (size_t f = 0; f < fields.size() && f < columns.size(); ++f) Store(s, columns[f], fields[f]);
    // The expected drive total sums the clamped DISKS values: rows with 4 and 8 give 12.
    loaded.expected_drives += s.expected_disks;
    loaded.systems.push_back(std::move(s));
  }
  loaded.expected_systems = static_cast<int>(loaded.systems.size());
  table = std::move(loaded);
  return "";
}

std::string LoadExpectedCsv(const std::string& base, const std::string& name, ListViewTable& table) {
  std::optional<std::string> path = ExpectedCsvPath(base, name);
  if (!path) return "The CSV name must name a file in the config folder: " + name;
  // stat refuses anything but a regular file, and a file above the limit is refused before any
  // byte is read.
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "The CSV file config/" + name + " cannot be read.";
  if (static_cast<uint64_t>(st.st_size) > kMaxCsvBytes) return "The CSV file is larger than 4 MiB.";
  std::string bytes;
  if (!fs::ReadFile(*path, bytes)) return "The CSV file config/" + name + " cannot be read.";
  return ParseExpectedCsv(bytes, table);
}
