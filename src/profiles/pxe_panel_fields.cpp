// The panel's option fields: shown values and stored changes, with the boxes and the
// coupled values some options carry.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "foundation/log.h"
#include "platform/console.h"
#include "profiles/fallback_check.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"
#include "profiles/pxe_panel.h"

namespace {

using PS = ProductSettings;

// MIN_SPEED_ACTION choice positions: 0 is "Ignore", 1 to 9 pair these speeds with "Abort", 10 to
// 18 with "Fail".
const double kMinSpeeds[] = {1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 40.0, 60.0, 80.0};
// Must equal the length of kMinSpeeds; ChoicePosition and StoreChoice index the table with it.
constexpr int kSpeedCount = 9;

// DRIVE_FLUSH_CACHE and DRIVE_TRIM per entry of their one choice.
const int kFlushTrim[][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};

// Accepts only a whole base-10 number with nothing after it: "12" passes, while "12a", "" and
// values beyond long long fail; errno is cleared first because strtoll sets it only on overflow.
bool ParseInt(const std::string& text, long long& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(begin, &end, 10);
  return end != begin && *end == '\0' && errno == 0;
}

// Empty text, trailing text, "inf", "nan" and overflow (which gives HUGE_VAL) are all refused.
bool ParseDouble(const std::string& text, double& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  out = std::strtod(begin, &end);
  return end != begin && *end == '\0' && std::isfinite(out);
}

// Precondition: row.member must hold an int member, or std::get throws std::bad_variant_access.
int IntOf(const PS& s, const ProfileKey& row) { return s.*std::get<int PS::*>(row.member); }

// Example: "Abort" at 5.0 gives 1 + 2 = 3, and "Fail" at 5.0 gives 1 + 9 + 2 = 12; a speed outside
// the table or another action gives -1, shown as no entry; exact comparison holds for speeds
// stored from the same table.
int ChoicePosition(const PS& s, const ProfileKey& row) {
  if (row.key == "MIN_SPEED_ACTION") {
    if (s.min_speed_action == "Ignore") return 0;
    for (int i = 0; i < kSpeedCount; ++i) {
      if (s.min_speed != kMinSpeeds[i]) continue;
      if (s.min_speed_action == "Abort") return 1 + i;
      if (s.min_speed_action == "Fail") return 1 + kSpeedCount + i;
    }
    return -1;
  }
  // Example: flush 1 with trim 0 is position 2; a pair not in kFlushTrim gives -1.
  if (row.key == "DRIVE_FLUSH_CACHE") {
    for (int i = 0; i < 4; ++i) {
      if (kFlushTrim[i][0] == s.drive_flush_cache && kFlushTrim[i][1] == s.drive_trim) return i;
    }
    return -1;
  }
  // The last entry with the code: SYSID_TYPE's "OFF" stores the code of "Serial Number".
  int found = -1;
  int code = IntOf(s, row);
  // No break, so the last entry with a matching code wins.
  for (size_t i = 0; i < row.choices.size(); ++i) {
    if (row.choices[i].code == code) found = static_cast<int>(i);
  }
  return found;
}

// Shows the stored value divided by scale: a uint64 of 3000 with scale 1000 shows "3" (integer
// division truncates), doubles use %g, and int rows are shown unscaled as the file writes them.
std::string ShownNumber(const PS& s, const ProfileKey& row) {
  if (row.type == KeyType::kUInt64) {
    return FormatText("%llu", static_cast<unsigned long long>(s.*std::get<uint64_t PS::*>(row.member) /
                                                              static_cast<uint64_t>(row.scale)));
  }
  if (row.type == KeyType::kDouble) return FormatText("%g", s.*std::get<double PS::*>(row.member) / row.scale);
  return KeyValueText(s, row);
}

// Positions come in format-list order, not slot order, each at most once: slots {"B","A"} with
// formats [A,B,C] give "0,1"; slots past kMaxAutoReports are ignored.
std::string ChosenFormats(const PS& s) {
  std::string out;
  const auto& formats = AutoReportFormats();
  for (size_t f = 0; f < formats.size(); ++f) {
    for (int i = 0; i < s.autogenerate_report_types && i < kMaxAutoReports; ++i) {
      if (s.autogenerate_report[i] != formats[f]) continue;
      if (!out.empty()) out += ",";
      out += std::to_string(f);
      break;
    }
  }
  return out;
}

std::string GroupTitle(const std::string& section) {
  static const std::pair<const char*, const char*> kTitles[] = {
      {"[COMMENT]", "Comment"},
      {"[DEVICE_LIST]", "Device List"},
      {"[LOG]", "Log"},
      {"[STRINGTWEAKS]", "String Tweaks"},
      {"[INTERFACE]", "Interface"},
      {"[ERASURE]", "Erasure"},
      {"[COMPATIBILITY]", "Compatibility"},
      {"[RECYCLER]", "Recycler"},
      {"[PRE_ERASURE]", "Startup / System Testing"},
      {"[NIST_ERASURE]", "NIST Erasure"},
      {"[POST_ERASURE]", "Post-Erasure"},
      {"[SWITCH_ERASURE]", "Switch Erasure"},
      {"[OTHER]", "Other"},
      {"[DATABASE_ERP]", "Database / ERP"},
      {"[TEMPLATES]", "Templates"},
      {"[DEVICE_DISCOVERY]", "Device Discovery"},
      {"[ADVANCED]", "Advanced"},
      {"[PRINTER]", "Printers"},
  };
  for (const auto& [name, title] : kTitles) {
    if (section == name) return title;
  }
  // A section with no title shows its bracketed header as it stands.
  return section;
}

PanelField FieldOf(const PS& s, const ProfileKey& row) {
  PanelField f;
  f.key = row.key;
  f.label = row.label;
  f.group = GroupTitle(row.section);
  f.kind = row.kind;
  for (const KeyChoice& c : row.choices) f.choices.push_back(c.label);
  switch (row.kind) {
    case FieldKind::kCheck:
      f.value = IntOf(s, row) != 0 ? "1" : "0";
      break;
    case FieldKind::kChoice:
      f.value = std::to_string(ChoicePosition(s, row));
      break;
    case FieldKind::kNumber:
      f.value = ShownNumber(s, row);
      break;
    case FieldKind::kText:
      f.value = KeyValueText(s, row);
      // For kText and kMulti the hook suggestions or the report formats replace the labels copied
      // from row.choices.
      f.choices = GetProfileHooks().options_for(row.key);
      break;
    case FieldKind::kMulti:
      f.value = ChosenFormats(s);
      f.choices = AutoReportFormats();
      break;
    default:  // profile keys are offered only as the kinds above
      break;
  }
  return f;
}

// Boxes and coupled values of a chosen entry. Returns the code to store, or nothing when the
// change is refused.
std::optional<int> ConfirmChoice(const ProfileKey& row, int code, const PS& s) {
  // A "No" does not refuse the change: it stores 0 in place of -1, so the field still changes.
  if (row.key == "SEED_AND_VERIFY" && code == -1) {
    Answer a = GetConsole().Ask("WARNING!",
                                "Disabling Pre-Seeding for self-erasing hard drives removes\r\n"
                                "a significant means of verifying proper operation of the\r\n"
                                "process.\r\n\r\nAre you SURE you want to do this?",
                                Buttons::kYesNo, Answer::kNo);
    return a == Answer::kYes ? -1 : 0;
  }
  // Asked only when switching on from 0; choosing 1 while already 1 passes silently.
  if (row.key == "ATA_HPA_DCO_RESIZING" && code == 1 && s.ata_hpa_dco_resizing == 0) {
    Answer a = GetConsole().Ask("HPA/DCO removal WARNING",
                                "Removing HPA/DCO resizing changes the capacity the drive reports.\r\n\r\n"
                                "Are you SURE you want to do this?",
                                Buttons::kYesNo, Answer::kNo);
    if (a != Answer::kYes) return std::nullopt;
  }
  // Refused with a notice, not a question: the battery-drain entry with code 3 needs the CPU test
  // switched on first.
  if (row.key == "RUN_BATTERYDRAIN_TEST" && code == 3 && s.run_cpu_test == 0) {
    GetConsole().Notify("Invalid Option",
                        "CPU Testing is currently Disabled. You must enable and configure CPU Testing before using "
                        "this options");
    return std::nullopt;
  }
  return code;
}

void StoreChoice(PS& s, const ProfileKey& row, int position, int code) {
  // Example: position 12 stores "Fail" with kMinSpeeds[11 % 9] = 5.0; position 1 stores "Abort"
  // with 1.0; "Ignore" also zeroes the speed.
  if (row.key == "MIN_SPEED_ACTION") {
    if (position == 0) {
      s.min_speed_action = "Ignore";
      s.min_speed = 0.0;
    } else {
      s.min_speed_action = position <= kSpeedCount ? "Abort" : "Fail";
      s.min_speed = kMinSpeeds[(position - 1) % kSpeedCount];
    }
    return;
  }
  if (row.key == "DRIVE_FLUSH_CACHE") {
    // position indexes kFlushTrim directly and sets both coupled switches from one entry.
    s.drive_flush_cache = kFlushTrim[position][0];
    s.drive_trim = kFlushTrim[position][1];
    return;
  }
  s.*std::get<int PS::*>(row.member) = code;
  // Any nonzero ERASE_ON_STARTUP also sets select_on_startup, while switching it off leaves that
  // value as it was; MERVOX_DEVICE_MODE sets erasure_verify_mode to 1 only for code 1, else 0.
  if (row.key == "ERASE_ON_STARTUP" && code != 0) s.select_on_startup = 1;
  if (row.key == "MERVOX_DEVICE_MODE") s.erasure_verify_mode = code == 1 ? 1 : 0;
}

// Reverses ShownNumber: "3" with scale 1000 stores 3000 in a uint64 row; int rows ignore scale and
// refuse values outside 32 bits.
bool StoreNumber(PS& s, const ProfileKey& row, const std::string& value) {
  if (row.type == KeyType::kDouble) {
    double v = 0;
    if (!ParseDouble(value, v)) return false;
    s.*std::get<double PS::*>(row.member) = v * row.scale;
    return true;
  }
  long long v = 0;
  if (!ParseInt(value, v)) return false;
  if (row.type == KeyType::kUInt64) {
    auto scale = static_cast<unsigned long long>(row.scale);
    // Negative values and products that would pass UINT64_MAX are refused, so the multiplication
    // below cannot wrap.
    if (v < 0 || static_cast<unsigned long long>(v) > UINT64_MAX / scale) return false;
    s.*std::get<uint64_t PS::*>(row.member) = static_cast<uint64_t>(v) * scale;
    return true;
  }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  s.*std::get<int PS::*>(row.member) = static_cast<int>(v);
  return true;
}

bool StoreFormats(PS& s, const std::string& value) {
  const auto& formats = AutoReportFormats();
  std::vector<bool> chosen(formats.size(), false);
  size_t at = 0;
  // Every part is checked before the record is touched, so one bad position refuses the whole
  // value; duplicates collapse and an empty value clears every report.
  while (at < value.size()) {
    size_t comma = value.find(',', at);
    std::string part = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    long long position = 0;
    if (!ParseInt(part, position) || position < 0 || position >= static_cast<long long>(formats.size())) return false;
    chosen[static_cast<size_t>(position)] = true;
    at = comma == std::string::npos ? value.size() : comma + 1;
  }
  int count = 0;
  // Reset so that a value choosing nothing leaves default report 0.
  s.default_report_type = 0;
  for (size_t f = 0; f < formats.size(); ++f) {
    if (!chosen[f]) continue;
    if (count == 0) s.default_report_type = static_cast<int>(f);
    // Slots fill in format order: "2,0" stores formats[0] then formats[2], with 2 reports and
    // default 0.
    s.autogenerate_report[count++] = formats[f];
  }
  s.autogenerate_report_types = count;
  return true;
}

// A text holding a section header, or the name of a key written after it in its section,
// would be found by the server and the clients in place of that header or key. A lookup
// caught this way reads the value after the next "=", so a name of the very next key with
// no "=" after it still reads right. Returns what the text would hide, or "".
std::string HiddenByText(const ProfileKey& row, const std::string& value) {
  // Any section header written to the file, or one of the three filter headers, refuses the text
  // wherever it appears.
  for (const std::string& section : ProfileWriteSections()) {
    if (value.find(section) != std::string::npos) return section;
  }
  for (const char* section : {"[FILTER_PURGE]", "[FILTER_CLEAR]", "[FILTER_GENERAL]"}) {
    if (value.find(section) != std::string::npos) return section;
  }
  const auto& rows = ProfileKeys();
  // row must be an element of ProfileKeys(), since its index comes from pointer difference.
  size_t at = static_cast<size_t>(&row - rows.data());
  // next is the first written row after this one, even when that row lies in another section.
  size_t next = at + 1;
  while (next < rows.size() && !rows[next].Written()) ++next;
  // Only later written rows of the same section are checked; the loop stops at the first row of
  // another section, relying on a section's rows being contiguous.
  for (size_t i = at + 1; i < rows.size() && rows[i].section == row.section; ++i) {
    if (!rows[i].Written()) continue;
    const std::string& name = rows[i].type == KeyType::kReportList ? rows[i].key : rows[i].Lookup();
    size_t found = value.find(name);
    if (found == std::string::npos) continue;
    // Example: the next key's name alone is allowed, but that name followed anywhere by "=" is
    // refused, as is the name of any later key in the section.
    if (i != next || value.find('=', found) != std::string::npos) return rows[i].key;
  }
  return {};
}

bool IsMethodKey(const std::string& key) {
  return key == "PRIMARY_ERASURE_METHOD" || key == "FALLBACK_ERASURE_METHOD" || key == "KELVIRANT_METHOD";
}

}  // namespace

std::vector<PanelField> PxePanel::Fields() const {
  std::vector<PanelField> fields;
  PanelField choice;
  choice.key = kProfileChoiceKey;
  choice.label = "PXE Profile";
  choice.group = "Profile";
  choice.kind = FieldKind::kChoice;
  // The profile choice comes first, then the profile-choice area, then every written, offered key
  // in catalogue order; "-1" means the active profile is not in the list.
  choice.choices = ProfileNames();
  choice.value = "-1";
  std::string active = ActiveProfileName();
  for (size_t i = 0; i < choice.choices.size(); ++i) {
    if (choice.choices[i] == active) choice.value = std::to_string(i);
  }
  fields.push_back(std::move(choice));
  for (PanelField& f : ProfileChoiceFields()) fields.push_back(std::move(f));

  auto s = GetProductSettings();
  for (const ProfileKey& row : ProfileKeys()) {
    if (row.kind != FieldKind::kNone && row.Written()) fields.push_back(FieldOf(*s, row));
  }
  return fields;
}

bool PxePanel::SetField(const std::string& key, const std::string& value) {
  if (key == kProfileChoiceKey) {
    long long position = 0;
    std::vector<std::string> names = ProfileNames();
    // The position indexes the names as listed now, so it refers to the current folder contents.
    if (!ParseInt(value, position) || position < 0 || position >= static_cast<long long>(names.size())) return false;
    return SelectProfile(names[static_cast<size_t>(position)]);
  }
  if (key == kProfileSelectionKey || key == kProfileTitleKey || key == kProfileListKey) {
    bool taken = SetProfileChoiceField(key, value);
    // Redraws even when refused, so the console shows the value kept.
    GetConsole().PanelChanged(kPxePanelName);
    return taken;
  }
  const ProfileKey* row = FindProfileKey(key);
  // Keys outside the catalogue, or not offered on the panel, are refused.
  if (row == nullptr || row->kind == FieldKind::kNone) return false;

  if (row->kind == FieldKind::kText) {
    std::string hidden = HiddenByText(*row, value);
    if (!hidden.empty()) {
      GetConsole().Notify("Invalid Value", "This text cannot be stored in " + row->key + ": it contains " + hidden +
                                               ", which the clients would read in its place.");
      GetConsole().PanelChanged(kPxePanelName);
      return false;
    }
    // A refused method pair is never stored, so no save on another thread can write it.
    ProductSettings candidate = *GetProductSettings();
    // Checked on a copy; the result is ignored here because the real store below reports it.
    SetKeyValueText(candidate, *row, value);
    if (IsMethodKey(key) && !CheckFallbackMethod(candidate)) {
      GetConsole().PanelChanged(kPxePanelName);
      return false;
    }
  }
  bool stored = false;
  std::optional<int> confirmed;
  long long position = -1;
  if (row->kind == FieldKind::kChoice) {
    if (!ParseInt(value, position) || position < 0 || position >= static_cast<long long>(row->choices.size())) {
      return false;
    }
    // Boxes are shown before the record is touched: no lock is held across a box.
    confirmed = ConfirmChoice(*row, row->choices[static_cast<size_t>(position)].code, *GetProductSettings());
    if (!confirmed) {
      GetConsole().PanelChanged(kPxePanelName);
      return false;
    }
  }
  // Every store runs inside one UpdateProductSettings call; kCheck takes only "0" or "1".
  UpdateProductSettings([&](ProductSettings& s) {
    switch (row->kind) {
      case FieldKind::kCheck:
        if (value == "0" || value == "1") {
          s.*std::get<int PS::*>(row->member) = value == "1" ? 1 : 0;
          stored = true;
        }
        break;
      case FieldKind::kChoice:
        // confirmed always holds a value here, since a refused choice returned before this call.
        StoreChoice(s, *row, static_cast<int>(position), *confirmed);
        stored = true;
        break;
      case FieldKind::kNumber:
        stored = StoreNumber(s, *row, value);
        break;
      case FieldKind::kText:
        stored = SetKeyValueText(s, *row, value);
        break;
      case FieldKind::kMulti:
        stored = StoreFormats(s, value);
        break;
      default:
        break;
    }
  });
  // A failed save returns false with a status note, while the value already stored in the settings
  // record stays there.
  if (stored && !SaveProductINI()) {
    GetConsole().SetStatus("No PXE profile is loaded: choose a profile to keep changes");
    stored = false;
  }
  GetConsole().PanelChanged(kPxePanelName);
  return stored;
}
