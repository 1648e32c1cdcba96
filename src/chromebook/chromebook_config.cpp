/*
 * Validates, derives and stores the Chromebook diagnostic settings edited from the panel.
 * ChromebookControls keeps a working copy under a mutex: Reset loads it from the server settings,
 * Set checks one key and value and returns a refusal text or an empty string, and Store hands the
 * copy to StoreChromebookSettings. That function keeps the fields only the edit window owns,
 * recomputes the derived keys, clamps the percentages, saves the INI file, reloads the profile and
 * logs the result. Key tables bind names to int members through pointers-to-member, so one loop
 * serves every control of a kind.
 */
#include "chromebook/chromebook_config.h"

#include <cctype>

#include "chromebook/profile_values.h"
#include "foundation/log.h"
#include "foundation/panel_model.h"

namespace {

using CS = ChromebookSettings;

// `field` is applied to the working copy with .*, and the bounds are inclusive. The refusal is
// nullptr only where four digits cannot leave the range 0 to 9999, so that check can never return
// it.
struct NumberControl {
  const char* key;
  int CS::*field;
  int low, high;
  const char* refusal;  // shown when the value is out of range
};

// Text fields take "%d" with at most 4 digits; the two percentages also keep a range, since a
// larger memory share or drain only makes sound devices fail.
const NumberControl kNumberControls[] = {
    {"BATTERY_TIME", &CS::battery_time, 0, 9999, nullptr},
    {"CPU_TEST_TIME", &CS::cpu_test_time, 0, 9999, nullptr},
    {"BATTERY_PCNT", &CS::battery_pcnt, 0, 100, "Max Drain (%) takes a value from 0 to 100."},
    {"MEMORY_PCNT", &CS::memory_pcnt, 1, 100, "Memtest (%) takes a value from 1 to 100."},
};

struct CheckControl {
  const char* key;
  int CS::*field;
};

const CheckControl kCheckControls[] = {
    {"AUTOSTART", &CS::autostart},           {"ENABLE_DEBUG", &CS::enable_debug},
    {"AUTOREBOOT", &CS::autoreboot},         {"FAIL_ENROLLMENT", &CS::fail_enrollment},
    {"BATTERY_PROMPT", &CS::battery_prompt},
};

// Returns true at the first entry whose field is nonzero; an empty list gives false.
bool AnyChosen(const CS& settings, const std::vector<ChromebookTestEntry>& entries) {
  for (const ChromebookTestEntry& e : entries) {
    if (settings.*e.field != 0) return true;
  }
  return false;
}

bool ParseDigits(const std::string& value, int& number) {
  // At most four characters, all digits, so stoi can neither throw nor overflow; signs and an
  // empty value are refused, and "0042" is read as 42.
  if (value.empty() || value.size() > 4) return false;
  for (char c : value) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  number = std::stoi(value);
  return true;
}

}  // namespace

const std::vector<ChromebookTestEntry>& AutomatedTestEntries() {
  // Built once on first call; the order is the position order that ParsePositions indexes in Set.
  static const std::vector<ChromebookTestEntry> entries = {
      {"Battery Test", &CS::test_battery}, {"CPU Test", &CS::test_cpu},
      {"Storage Test", &CS::test_storage}, {"Sensor Test", &CS::test_sensors},
      {"Bluetooth Test", &CS::test_bluetooth}, {"Memory Test", &CS::test_memory},
  };
  return entries;
}

const std::vector<ChromebookTestEntry>& ManualTestEntries() {
  static const std::vector<ChromebookTestEntry> entries = {
      {"Keyboard Test", &CS::test_keyboard},  {"Mic Test", &CS::test_mic},
      {"Speaker Test", &CS::test_speaker},    {"Webcam Test", &CS::test_webcam},
      {"Display Test", &CS::test_display},    {"Cosmetic Grading", &CS::test_cosmetics},
      {"Verify System Info", &CS::test_sysinfo}, {"User Fields", &CS::test_userfields},
  };
  return entries;
}

const std::vector<std::string>& UpdateChromeOsChoices() {
  // The index of each choice is the update_chromeos value that Set accepts, from 0 to 2.
  static const std::vector<std::string> choices = {"OFF", "Before Testing", "After Testing"};
  return choices;
}

void DeriveChromebookKeys(CS& settings) {
  // For example, choosing only Mic Test sets both keys to 1, while choosing only CPU Test gives
  // test_component 0 and diagnostics 1.
  settings.test_component = AnyChosen(settings, ManualTestEntries()) ? 1 : 0;
  settings.diagnostics = (settings.test_component != 0 || AnyChosen(settings, AutomatedTestEntries())) ? 1 : 0;
}

void LogChromebookSettings(const char* title, const CS& cb) {
  WriteLogF(0, "\n%s\n---------------------------------------------\n", title);
  WriteLogF(0, "PXE_PROFILE = %s\nSERVER_IP = %s\n", cb.pxe_profile.c_str(), cb.server_ip.c_str());
  WriteLogF(0, "AUTOSTART = %d\t\tAUTOREBOOT = %d\n", cb.autostart, cb.autoreboot);
  WriteLogF(0, "ENABLE_DEBUG = %d\tDIAGNOSTICS = %d\n", cb.enable_debug, cb.diagnostics);
  WriteLogF(0, "TEST_CPU = %d\t\tCPU_TEST_TIME = %d\tTEST_STORAGE = %d\tTEST_MEMORY = %d\tMEMORY_PCNT = %d\n",
            cb.test_cpu, cb.cpu_test_time, cb.test_storage, cb.test_memory, cb.memory_pcnt);
  WriteLogF(0, "TEST_BATTERY = %d\tTEST_COMPONENT = %d\tTEST_SENSORS = %d\n", cb.test_battery,
            cb.test_component, cb.test_sensors);
  WriteLogF(0, "BATTERY_TIME = %d\tBATTERY_PCNT = %d\tBATTERY_PROMPT = %d\n", cb.battery_time,
            cb.battery_pcnt, cb.battery_prompt);
  WriteLogF(0, "UPDATE_CHROMEOS = %d\n\n", cb.update_chromeos);
}

void StoreChromebookSettings(const CS& controls) {
  CS stored;
  UpdateServerSettings([&](ServerSettings& st) {
    CS cb = controls;
    // The edit window keeps these; the panel's controls never hold them.
    cb.auto_apply_user_fields = st.chromebook.auto_apply_user_fields;
    cb.user_field_values = st.chromebook.user_field_values;
    DeriveChromebookKeys(cb);
    ClampChromebookPercents(cb);
    st.chromebook = cb;
    // Copied out of the callback so the log shows the derived and clamped values that were
    // actually stored.
    stored = cb;
  });
  // The file is saved before the profile is reloaded, so the profile is built from the new values.
  SaveHBServerINI();
  LoadChromebookProfile();
  LogChromebookSettings("Update", stored);
}

CS ChromebookControls::Values() {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

bool ChromebookControls::Changed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return changed_;
}

void ChromebookControls::Reset() {
  // The server settings are read before mutex_ is taken, so that lock is never held across the
  // read.
  CS settings = GetServerSettings().chromebook;
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = settings;
  changed_ = false;
}

std::string ChromebookControls::Set(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "SERVER_IP" || key == "PXE_PROFILE") {
    const size_t capacity = key == "SERVER_IP" ? 31 : 63;
    if (value.size() > capacity) return FormatText("%s takes at most %d characters.", key.c_str(), static_cast<int>(capacity));
    (key == "SERVER_IP" ? values_.server_ip : values_.pxe_profile) = value;
    changed_ = true;
    return "";
  }
  for (const CheckControl& c : kCheckControls) {
    if (key != c.key) continue;
    // Only the exact texts "0" and "1" are accepted.
    if (value != "0" && value != "1") return "A check box is 0 or 1.";
    values_.*c.field = value == "1" ? 1 : 0;
    changed_ = true;
    return "";
  }
  for (const NumberControl& c : kNumberControls) {
    if (key != c.key) continue;
    int number = 0;
    if (!ParseDigits(value, number)) return "Enter a number of up to 4 digits.";
    // For example, MEMORY_PCNT "0" parses but is below 1, so the memtest refusal is returned.
    if (number < c.low || number > c.high) return c.refusal;
    values_.*c.field = number;
    changed_ = true;
    return "";
  }
  if (key == "AUTOMATED_TESTS" || key == "MANUAL_TESTS") {
    const auto& entries = key == "AUTOMATED_TESTS" ? AutomatedTestEntries() : ManualTestEntries();
    std::vector<bool> chosen;
    if (!ParsePositions(value, entries.size(), chosen)) return "Choose entries of the list.";
    // Every entry of the list is overwritten, so an entry not named in the value becomes 0. The
    // derived keys are recomputed at once, so Values already shows them.
    for (size_t i = 0; i < entries.size(); ++i) values_.*entries[i].field = chosen[i] ? 1 : 0;
    DeriveChromebookKeys(values_);
    changed_ = true;
    return "";
  }
  if (key == "UPDATE_CHROMEOS") {
    // A single character from '0' to '2', matching the positions in UpdateChromeOsChoices.
    if (value.size() != 1 || value[0] < '0' || value[0] > '2') return "Choose OFF, Before Testing or After Testing.";
    values_.update_chromeos = value[0] - '0';
    changed_ = true;
    return "";
  }
  // A non-empty return means refusal, including for keys that match no table.
  return "unknown field " + key;
}

void ChromebookControls::Store(bool only_when_changed) {
  CS values;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // changed_ is cleared under the lock, but the store itself runs outside mutex_; a Set arriving
    // meanwhile marks the copy changed again.
    if (only_when_changed && !changed_) return;
    values = values_;
    changed_ = false;
  }
  StoreChromebookSettings(values);
}

ChromebookControls& GetChromebookControls() {
  // One instance for the whole process, created on first use.
  static ChromebookControls controls;
  return controls;
}
