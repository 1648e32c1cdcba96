// The Chromebook panel's settings: the controls the operator edits until the update button
// (or start) stores them into the [CHROMEBOOK] settings with their derived keys.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/server_settings.h"

constexpr const char* kChromebookPanelName = "Chromebook Configuration";

// One entry of the "Automated Testing" or "Manual Testing (web-based)" list.
struct ChromebookTestEntry {
  const char* label;
  int ChromebookSettings::*field;
};
const std::vector<ChromebookTestEntry>& AutomatedTestEntries();
const std::vector<ChromebookTestEntry>& ManualTestEntries();

// "OFF", "Before Testing", "After Testing" (UPDATE_CHROMEOS 0, 1, 2).
const std::vector<std::string>& UpdateChromeOsChoices();

// TEST_COMPONENT: any manual entry chosen; DIAGNOSTICS: any automated test or TEST_COMPONENT.
void DeriveChromebookKeys(ChromebookSettings& settings);

// Logs the settings dump under `title` ("Update", "ucChromeStartServer()", ...).
void LogChromebookSettings(const char* title, const ChromebookSettings& settings);

// Writes `controls` into the settings in force with the derived keys (keeping the values the
// edit window keeps), saves "HBServer.ini", reloads the Chromebook profile and logs the dump.
void StoreChromebookSettings(const ChromebookSettings& controls);

// The controls of the panel, shared by every page of the console.
class ChromebookControls {
 public:
  ChromebookSettings Values();
  // True when a control changed since the controls were last stored or reset.
  bool Changed();
  // Takes the settings in force (the panel is created).
  void Reset();
  // Sets control `key` (the [CHROMEBOOK] key, or AUTOMATED_TESTS / MANUAL_TESTS with the
  // chosen positions joined by ","); "" when taken, else why not.
  std::string Set(const std::string& key, const std::string& value);
  // Stores the controls when they changed (before a start) or always (the update button).
  void Store(bool only_when_changed);

 private:
  std::mutex mutex_;
  ChromebookSettings values_;
  bool changed_ = false;
};

ChromebookControls& GetChromebookControls();
