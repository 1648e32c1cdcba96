// The manual-test results document from the maker's test web server: component tests,
// cosmetic grading, user fields and corrected identity values.
#include <cstdlib>

#include "chromebook/post_parser.h"
#include "foundation/json_helpers.h"
#include "foundation/log.h"

namespace {

// Large enough that no value the web server sends is refused (a refusal would be logged).
constexpr size_t kReadCapacity = 8192;

// Reads the raw value with the large kReadCapacity and then keeps only the first `capacity`
// characters. For example, a 20-character value read with capacity 16 keeps its first 16
// characters. `out` starts empty, so a name the document lacks gives "".
std::string Value(const std::string& json, const std::string& name, size_t capacity) {
  std::string out;
  JSON_GetValue(json, name, out, kReadCapacity);
  return out.substr(0, capacity);
}

// An empty value or one equal to the current field leaves the field alone. A blank from the web
// server therefore never erases what the device reported, and values from an earlier download
// survive a later one.
void Replace(const std::string& json, const char* name, size_t capacity, std::string& field) {
  std::string value = Value(json, name, capacity);
  if (!value.empty() && value != field) field = value;
}

void ReadGrades(const std::string& json, DeviceRecord& r) {
  // atoi gives 0 for a missing or non-numeric count, and the count is clamped to 0..24. For
  // example, -3 becomes 0 and 40 becomes 24.
  int count = std::atoi(Value(json, "GRADE_CATEGORIES", 16).c_str());
  if (count < 0 || count > 24) count = count < 0 ? 0 : 24;
  // Grade keys may be numbered from 0 or from 1. When GRADE_NAME_0 is empty, a count of 3 reads
  // indices 1, 2 and 3 instead of 0, 1 and 2.
  int base = Value(json, "GRADE_NAME_0", 256).empty() ? 1 : 0;
  // Cleared first, so a repeated download replaces the list rather than appending to it.
  r.condition_answers.clear();
  for (int i = base; i < base + count; ++i) {
    ConditionAnswer a;
    a.name = Value(json, FormatText("GRADE_NAME_%d", i), 256);
    a.number = std::atoi(Value(json, FormatText("GRADE_NUMBER_%d", i), 16).c_str());
    a.text = Value(json, FormatText("GRADE_STRING_%d", i), 255);
    r.condition_answers.push_back(a);
  }
}

void ReadUserFields(const std::string& json, DeviceRecord& r, const ChromebookProfile& profile) {
  std::string data;
  // Without USER_FIELD_DATA the stored values stay untouched. The resize keeps earlier entries and
  // lines index i up with profile.user_fields[i].
  if (!JSON_GetValue(json, "USER_FIELD_DATA", data, kReadCapacity)) return;
  r.user_field_values.resize(profile.user_fields.size());
  for (size_t i = 0; i < profile.user_fields.size(); ++i) {
    std::string value = Value(data, profile.user_fields[i].name, 260);
    // Falls back to the display name when nothing is stored under the field name.
    if (value.empty()) value = Value(data, profile.user_fields[i].display_name, 260);
    if (!value.empty()) r.user_field_values[i] = value;
  }
}

}  // namespace

bool ParseChromebookTestData(Slot& slot, int index, const std::string& json, const RunContext& ctx,
                             std::string& log) {
  DeviceRecord& r = slot.record;
  log += FormatText("IDX %d, SN %s, Mfg %s / Model %s - Downloaded JSON Data\n", index, r.serial_number.c_str(),
                    r.manufacturer.c_str(), r.model.c_str());
  Replace(json, "KB", 16, r.kb);
  Replace(json, "KBDATA", 64, r.kb_data);
  Replace(json, "MIC", 16, r.mic);
  Replace(json, "SPK", 16, r.speaker);
  Replace(json, "WEBCAM", 16, r.webcam);
  Replace(json, "DISPLAY", 16, r.display);
  Replace(json, "TOUCH", 16, r.touch);
  Replace(json, "GRADE", 32, r.cosmetic_grade);
  // Per-category grades are read only when an overall grade exists and is not "N/A".
  if (!r.cosmetic_grade.empty() && r.cosmetic_grade != "N/A") ReadGrades(json, r);
  ReadUserFields(json, r, ctx.profile);
  // Identity values are corrected after the tests are read. That is why the first log line shows
  // the old serial and the later lines show the corrected one.
  Replace(json, "MFG", 32, r.manufacturer);
  Replace(json, "MODEL", 128, r.model);
  Replace(json, "SN", 32, r.serial_number);
  Replace(json, "SKU", 64, r.sku);
  Replace(json, "ASSETID", 48, r.asset_id);
  log += FormatText("IDX %d, SN %s, Mfg %s - Parsed JSON Data\n", index, r.serial_number.c_str(),
                    r.manufacturer.c_str());
  // Touch and KBDATA are not required. Because Replace never clears a field, values kept from an
  // earlier download also count towards completeness.
  bool complete = !r.kb.empty() && !r.mic.empty() && !r.speaker.empty() && !r.webcam.empty() &&
                  !r.display.empty() && !r.cosmetic_grade.empty();
  if (complete) {
    slot.manual_tests = "Done";
    // An "N/A" grade still marks the manual tests done but leaves condition_grade as it was.
    if (r.cosmetic_grade != "N/A") slot.condition_grade = r.cosmetic_grade;
  }
  log += FormatText("%s HTTP_ParseChromebookTestData() completed\n", r.serial_number.c_str());
  return complete;
}
