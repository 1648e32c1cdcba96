/*
 * Expands angle-bracket placeholders in path templates into folder and file names. ExpandTemplate
 * scans the text and asks PlaceholderValue for each name. Values that came from the record, the
 * environment or a file pass through Confine before the final separator and length pass. Date
 * placeholders read one process-wide TemplateDate under date_mutex, which SetTemplateDate
 * replaces.
 */
#include "foundation/path_template.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "foundation/server_settings.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

// Largest value CopyCleanText keeps, longest placeholder name read, and bytes read from a FILE:
// placeholder.
constexpr size_t kValueCapacity = 512;
constexpr size_t kNameLimit = 255;
constexpr size_t kFileBytes = 64;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The defaults stand until SetTemplateDate runs; set tells CurrentDate whether it has.
struct TemplateDate {
  bool set = false;
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  int prev_year = 1969;
  int prev_month = 12;
};

}  // namespace

// The +1200 wraps months outside 1 to 12 into range: 13 gives (12 + 1200) % 12 = 0, January, and 0
// gives 1199 % 12 = 11, December.
const char* MonthName(int month) { return kMonthNames[(month - 1 + 1200) % 12]; }

namespace {

std::mutex date_mutex;
TemplateDate template_date;

TemplateDate CurrentDate() {
  {
    std::lock_guard<std::mutex> lock(date_mutex);
    if (template_date.set) return template_date;
  }
  // Nothing has set it yet: the date of the first expansion stands in.
  SetTemplateDate(0, 0);
  // The lock is taken again only after SetTemplateDate, which locks the same non-recursive mutex,
  // has returned.
  std::lock_guard<std::mutex> lock(date_mutex);
  return template_date;
}

// MONTH and DAY are zero-padded but YEARMON is not, so March gives 03 for MONTH and year_3 for
// YEARMON. Unknown names give empty.
std::string DateValue(const std::string& name, const TemplateDate& d) {
  char text[64];
  if (name == "YEAR") {
    std::snprintf(text, sizeof text, "%d", d.year);
  } else if (name == "YEAR_PREV") {
    std::snprintf(text, sizeof text, "%d", d.prev_year);
  } else if (name == "MONTH") {
    std::snprintf(text, sizeof text, "%02d", d.month);
  } else if (name == "DAY") {
    std::snprintf(text, sizeof text, "%02d", d.day);
  } else if (name == "MONTH_STR") {
    return MonthName(d.month);
  } else if (name == "MONTH_STR_PREV") {
    return MonthName(d.prev_month);
  } else if (name == "MONTH_SSTR") {
    return std::string(MonthName(d.month), 3);
  } else if (name == "YEARMON") {
    std::snprintf(text, sizeof text, "%d_%d", d.year, d.month);
  } else if (name == "YEARMON_PREV") {
    std::snprintf(text, sizeof text, "%d_%d", d.prev_year, d.prev_month);
  } else {
    return {};
  }
  return text;
}

// Must list exactly the names DateValue answers, since PlaceholderValue routes these names there
// before any other lookup.
bool IsDateName(const std::string& name) {
  static const char* const kNames[] = {"YEAR",       "YEAR_PREV",  "MONTH",   "DAY",     "MONTH_STR",
                                       "MONTH_STR_PREV", "MONTH_SSTR", "YEARMON", "YEARMON_PREV"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return false;
}

struct RecordName {
  const char* name;
  TemplateField field;
};

const RecordName kRecordNames[] = {
    {"DOCID", TemplateField::kDocId},
    {"DOCID1", TemplateField::kDocId1},
    {"DOCID2", TemplateField::kDocId2},
    {"ERASURE_RESULT", TemplateField::kErasureResult},
    {"ESTATUS", TemplateField::kErasureResult},
    {"OPERATOR", TemplateField::kOperator},
    {"ASSET_ID", TemplateField::kAssetId},
    {"SYSID", TemplateField::kSystemId},
    {"CHASSIS", TemplateField::kChassis},
    {"CHASSIS2", TemplateField::kChassis2},
    {"DRIVESN", TemplateField::kDriveSerial},
    {"SYSSN", TemplateField::kSystemSerial},
    {"SYSMODEL", TemplateField::kSystemModel},
    {"SYSMFG", TemplateField::kSystemMaker},
};

std::string RecordValue(const TemplateContext* context, TemplateField field, int number = 0) {
  return context == nullptr ? std::string() : context->Value(field, number);
}

std::string PromptValue(const std::string& name, const TemplateContext* context) {
  // The number is read from the seventh character on, just past PROMPT in a name like PROMPT3,
  // which gives prompts[2]. Numbers 5 to 8 come from the record; anything else is empty.
  int number = name.size() > 6 ? std::atoi(name.c_str() + 6) : 0;
  if (number >= 1 && number <= 4) return GetServerSettings().prompts[number - 1];
  if (number >= 5 && number <= 8) return RecordValue(context, TemplateField::kPrompt, number);
  return {};
}

// The first bytes of a file named in the template, confined to the server folder.
std::string FileValue(const std::string& name) {
  // The name is tried as given, then under config/; an unresolvable or unopenable candidate moves
  // on to the next.
  for (const std::string& candidate : {name, "config/" + name}) {
    std::optional<std::string> path = fs::ResolveUnder(".", candidate);
    if (!path) continue;
    std::ifstream file(*path, std::ios::binary);
    if (!file) continue;
    char bytes[kFileBytes];
    file.read(bytes, sizeof bytes);
    std::string text(bytes, static_cast<size_t>(file.gcount()));
    // Only one trailing line end is dropped, so a file holding A1 followed by CR LF gives A1.
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
      if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return text;
  }
  return {};
}

// A value from outside the template may hold separators, but never a step out of its
// folder nor a root of its own.
std::string Confine(const std::string& value) {
  // Leading separators are skipped, and a value of separators only becomes empty. Example:
  // /..\x/.. becomes __\x/__.
  size_t start = value.find_first_not_of("\\/");
  if (start == std::string::npos) return {};
  std::string out;
  size_t i = start;
  while (i <= value.size()) {
    size_t sep = value.find_first_of("\\/", i);
    if (sep == std::string::npos) sep = value.size();
    std::string part = value.substr(i, sep - i);
    out += part == ".." ? "__" : part;
    if (sep < value.size()) out += value[sep];
    i = sep + 1;
  }
  return out;
}

// The value of one placeholder; `outside` tells whether it came from outside the template.
std::string PlaceholderValue(const std::string& name, const TemplateContext* context, bool& outside) {
  // Order matters: date names, TIMESTAMP and the server's own settings are inside values, and
  // everything after is confined.
  outside = false;
  if (IsDateName(name)) return DateValue(name, CurrentDate());
  if (name == "TIMESTAMP") {
    return std::to_string(static_cast<unsigned long long>(DateNow()));
  }
  if (name == "SYSNAME") return GetServerSettings().system_name;
  if (name == "LOCATION1") return GetServerSettings().system_location1;
  if (name == "LOCATION2") return GetServerSettings().system_location2;
  outside = true;
  for (const RecordName& r : kRecordNames) {
    if (name == r.name) return RecordValue(context, r.field);
  }
  if (name == "ESTATUS_SHORT") return RecordValue(context, TemplateField::kErasureResult).substr(0, 1);
  if (name.rfind("USERFIELD", 0) == 0 && name.size() == 10 && name[9] >= '1' && name[9] <= '8') {
    return RecordValue(context, TemplateField::kUserField, name[9] - '0');
  }
  // Substring tests: any name containing PROMPT or ZPX_ENV lands here, and the environment
  // variable read is the whole placeholder name.
  if (name.find("PROMPT") != std::string::npos) return PromptValue(name, context);
  if (name.find("ZPX_ENV") != std::string::npos) {
    const char* env = std::getenv(name.c_str());
    return env == nullptr ? std::string() : std::string(env);
  }
  if (name.rfind("FILE:", 0) == 0) return FileValue(name.substr(5));
  return {};
}

}  // namespace

std::string ExpandTemplate(const std::string& text, const TemplateContext* context, size_t capacity) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('<', at);
    if (open == std::string::npos) break;
    out.append(text, at, open - at);
    size_t close = text.find('>', open + 1);
    // An unclosed bracket ends placeholder scanning.
    if (close == std::string::npos) {
      at = open + 1;
      break;
    }
    std::string name = text.substr(open + 1, std::min(close - open - 1, kNameLimit));
    bool outside = false;
    std::string value = CopyCleanText(PlaceholderValue(name, context, outside), kValueCapacity, kCleanNamed);
    // Values are confined one by one, so separators written in the template itself are never
    // rewritten.
    out += outside ? Confine(value) : value;
    at = close + 1;
    // Stops taking placeholders once full; the remaining text is still appended and then cut at
    // the end.
    if (out.size() >= capacity) break;
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  if (text.find("http") == std::string::npos) ToBackslashes(out);
  if (capacity < 1) return {};
  if (out.size() > capacity - 1) out.resize(capacity - 1);
  return out;
}

void SetTemplateDate(int month_offset, int day_offset) {
  // Offsets are added to the broken-down time and mktime carries them, so month offset -1 in
  // January becomes December of the year before. Noon and tm_isdst -1 keep a daylight-saving shift
  // from moving the day.
  std::tm t = LocalTime(DateNow());
  t.tm_mon += month_offset;
  t.tm_mday += day_offset;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  std::tm carried = LocalTime(std::mktime(&t));
  TemplateDate d;
  d.set = true;
  d.year = carried.tm_year + 1900;
  d.month = carried.tm_mon + 1;
  d.day = carried.tm_mday;
  d.prev_year = d.month == 1 ? d.year - 1 : d.year;
  d.prev_month = d.month == 1 ? 12 : d.month - 1;
  std::lock_guard<std::mutex> lock(date_mutex);
  template_date = d;
}
