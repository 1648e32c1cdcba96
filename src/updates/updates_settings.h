// "config\Updates.ini": the extra download rows and the display names the operator does not
// want recommended.
//
//   [FILES]          COUNT, Name_%02d, Download_%02d, Display_%02d, Local_%02d, SHA256_%02d
//   [IGNORE_UPDATE]  COUNT, FILE_%d from 1
#pragma once

#include <string>
#include <vector>

constexpr const char* kUpdatesIniPath = "config\\Updates.ini";

struct UpdateRow {
  std::string name;      // local file name
  std::string download;  // full download address
  std::string display;   // the name when absent
  std::string local;     // local folder
  std::string sha256;    // lower-case hexadecimal, "" when none is given
};

struct UpdatesSettings {
  std::vector<UpdateRow> rows;       // at most 20; rows blanked for "Linux" are not here
  std::vector<std::string> ignored;  // display names
};

// Parses the file's text; logs "Removing Linux from downloads\n" for each blanked row.
UpdatesSettings ParseUpdatesSettings(const std::string& text);

// Reads the file of the server folder into the settings in force (missing: none). Start-up
// calls it with the server settings.
void LoadUpdatesSettings();
UpdatesSettings GetUpdatesSettings();

// Replaces the ignore list, in memory and in the file (atomically, CR LF). Only
// [IGNORE_UPDATE] is rewritten: every other line of the file, the rows and their SHA-256
// included, stays as it was. False, nothing changed, when the file cannot be written.
bool SaveIgnoredUpdates(const std::vector<std::string>& ignored);
