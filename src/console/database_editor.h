// The profile the database panel edits and what the operator has chosen in it: loading,
// saving, the connection fields, the database's tables and columns, the source fields and
// the mappings. Every change of a loaded profile is put in force at once, as a new model.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "console/database_catalog.h"
#include "console/database_mappings.h"
#include "console/panels.h"
#include "database/attribute_file.h"

class DatabaseEditor {
 public:
  std::vector<PanelField> Fields();
  // "set" and "run" of the panel; "" when done or refused with a box, else the reason.
  std::string Command(const std::string& command, const PanelArgs& args);
  // Forgets the profile and every choice (a new server folder in tests).
  void Reset();
  // The profile as edited now, and the file it came from ("" before any load).
  DatabaseProfile Profile();
  std::string Path();

 private:
  std::string Set(const std::string& key, const std::string& value);
  std::string Run(const std::string& button, const std::string& argument);
  std::string Load(const std::string& name);
  std::string Save(const std::string& name);
  std::string ChooseMapping(const std::string& value);
  std::string EditMappings(const std::string& button);
  std::string AddHashColumns();
  std::string CheckTheDatabase();
  std::string EditAttributes(const std::string& button, const std::string& argument);
  void PutInForce();  // call with mutex_ held

  std::mutex mutex_;
  DatabaseProfile profile_;
  std::string path_;     // the profile's file, "" when none is loaded
  std::string status_;   // what the last load or save did
  std::string check_text_;  // the last database check, "" before one ran
  JsonAttributes attributes_;
  std::string attribute_;  // the chosen attribute's row key, "" for none
  MappingChoice choice_{{}, {}, {}, kDeviceFields, {}, -1};
  DatabaseCatalog catalog_;
};

DatabaseEditor& GetDatabaseEditor();

// The source groups a mapping can point at, in the panel's order.
const std::vector<std::string>& SourceGroups();
// The "Database" template folder as a file-system path.
std::string DatabaseFolderPath();

// The file name part of a profile's path.
std::string ProfileFileName(const std::string& path);

// Shows `refusal` as a box when it refuses; "" either way, the box being the answer.
std::string ShowRefusal(const PanelRefusal& refusal);
