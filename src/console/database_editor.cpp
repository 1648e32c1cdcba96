/*
 * Holds the database panel's state: the profile being edited, its file path, a status line, the
 * attribute lists, the mapping choice and a table catalog, all guarded by `mutex_` apart from the
 * catalog. `Command` routes "set" keys to `Set` and "run" buttons to `Run`. Each successful change
 * to the profile ends in `PutInForce`, which builds a new model from the profile and makes it the
 * active database, but only once the profile has a file path. Catalog reads take a copy of the
 * profile and run outside the lock.
 */
#include "console/database_editor.h"

#include <memory>

#include "console/database_connection_fields.h"
#include "console/reporting_fields.h"
#include "database/active_database.h"
#include "database/db_check.h"
#include "database/profile_edits.h"
#include "database/table_model.h"
#include "database/write_entry.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// Passed to the catalog reads this panel starts, as the caller name.
constexpr const char* kCaller = "Database Panel";

}  // namespace

// The order fixes the positions that "source_group" values are read against.
const std::vector<std::string>& SourceGroups() {
  static const std::vector<std::string> groups = {kDeviceFields, kSystemFields, kTestFields, kUserFields,
                                                  kPricingFields};
  return groups;
}

// The folder holding database profiles and query files, resolved through the template lookup.
std::string DatabaseFolderPath() {
  std::string folder;
  FindTemplateFilePath({}, TemplateKind::kDatabase, folder);
  return fs::Resolve(folder);
}

// Keeps the part after the last slash or backslash: "cfg/db/a.ini" gives "a.ini".
std::string ProfileFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Notifies only when `refusal` was refused, and always returns "", so a refusal is shown to the
// operator instead of coming back as a command error.
std::string ShowRefusal(const PanelRefusal& refusal) {
  if (refusal.Refused()) GetConsole().Notify(refusal.caption, refusal.text);
  return {};
}

// A function-local static, so the process shares one editor, built on first use.
DatabaseEditor& GetDatabaseEditor() {
  static DatabaseEditor editor;
  return editor;
}

// Returns a copy so callers can use the profile without holding the lock.
DatabaseProfile DatabaseEditor::Profile() {
  std::lock_guard<std::mutex> lock(mutex_);
  return profile_;
}

std::string DatabaseEditor::Path() {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

void DatabaseEditor::Reset() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    profile_ = {};
    path_.clear();
    status_.clear();
    check_text_.clear();
    attributes_ = {};
    attribute_.clear();
    // The mapping choice starts on the device field group with no mapping chosen (-1).
    choice_ = {{}, {}, {}, kDeviceFields, {}, -1};
  }
  catalog_.Clear();
}

// Reads `profile_` and `path_` without locking, and every call in this file is made with `mutex_`
// held. The model is shared as const, so readers still holding the previous model keep it.
void DatabaseEditor::PutInForce() {
  if (path_.empty()) return;
  SetActiveDatabase(std::make_shared<const DatabaseModel>(DB_CreateTableByMappings(profile_, path_)));
}

std::string DatabaseEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "set") return Set(PanelArg(args, "key"), PanelArg(args, "value"));
  if (command == "run") return Run(PanelArg(args, "button"), PanelArg(args, "argument"));
  return "unknown command " + command;
}

std::string DatabaseEditor::Set(const std::string& key, const std::string& value) {
  if (key == "profile") {
    std::string name;
    // The current choice is the basename of the loaded path; when the chosen name comes back
    // empty, nothing is loaded.
    if (!ChosenEntry(TemplateFiles(TemplateKind::kDatabase), ProfileFileName(Path()), "Choose a profile", value, name)) {
      return "no such profile";
    }
    return name.empty() ? std::string() : Load(name);
  }
  // Columns are read before taking the lock, because the read reaches the database.
  if (key == "db_tables") {
    if (value.empty()) return "no table chosen";
    const DatabaseProfile profile = Profile();
    catalog_.ReadColumns(profile, value, kCaller);
    std::lock_guard<std::mutex> lock(mutex_);
    choice_.table = value;
    choice_.column.clear();
    choice_.column_type.clear();
    return {};
  }
  if (key == "db_columns") {
    // A column is accepted only from the catalog's current list, and its table is taken from that
    // same snapshot.
    const DatabaseCatalog::Snapshot catalog = catalog_.Get();
    for (const DbColumnInfo& c : catalog.columns) {
      if (c.name != value) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      choice_.table = catalog.table;
      choice_.column = c.name;
      choice_.column_type = c.type;
      return {};
    }
    return "no such column " + value;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "source_group") {
    int at = 0;
    if (!ParseCount(value, static_cast<int>(SourceGroups().size()) - 1, at)) return "no such field group";
    // Changing the group clears the field, which named a field of the old group.
    if (choice_.group != SourceGroups()[at]) choice_.field.clear();
    choice_.group = SourceGroups()[at];
    return {};
  }
  if (key == "source_fields") {
    const std::vector<std::string> names = SourceFieldsOf(choice_.group);
    if (PositionOf(names, value) < 0) return "no such field " + value;
    choice_.field = value;
    return {};
  }
  if (key == "mappings") return ChooseMapping(value);
  if (key == "attributes") {
    attribute_ = value;
    return {};
  }
  // Connection keys are tried last. nullopt means the key is unknown, and only a change that was
  // accepted puts the profile in force.
  std::optional<std::string> done = SetConnectionField(profile_, key, value);
  if (!done) return "unknown field " + key;
  if (done->empty()) PutInForce();
  return *done;
}

// Copies the mapping at that position into `choice_`, together with its index, which the update,
// delete and move buttons act on. Called with `mutex_` held.
std::string DatabaseEditor::ChooseMapping(const std::string& value) {
  int at = 0;
  if (!ParseCount(value, static_cast<int>(profile_.mappings.size()) - 1, at)) return "no such mapping";
  const FieldMapping& m = profile_.mappings[at];
  choice_ = {m.table, MappedColumnName(m), m.column_type, m.source_group, m.source_field, at};
  return {};
}

std::string DatabaseEditor::Run(const std::string& button, const std::string& argument) {
  // Load and Save without an argument use the basename of the current path, which is empty before
  // any load or save.
  if (button == "load") return Load(ProfileFileName(Path()));
  if (button == "save") return Save(ProfileFileName(Path()));
  if (button == "save_as") return Save(argument);
  if (button == "read_tables") {
    catalog_.ReadTables(Profile(), kCaller);
    return {};
  }
  if (button == "add_hash") return AddHashColumns();
  if (button == "db_check") return CheckTheDatabase();
  if (button == "add_system_attribute" || button == "add_device_attribute" || button == "delete_attribute" ||
      button == "save_attributes") {
    return EditAttributes(button, argument);
  }
  if (button == "add" || button == "update" || button == "delete" || button == "up" || button == "down") {
    return EditMappings(button);
  }
  return "unknown button " + button;
}

// The file is read before locking. The catalog is cleared because its tables belonged to the
// previous profile.
std::string DatabaseEditor::Load(const std::string& name) {
  if (name.empty()) return "Choose a profile first.";
  DatabaseProfile profile;
  std::string path;
  if (LoadDatabaseConfig(name, profile, &path) != 1) return "The profile " + name + " could not be read.";
  catalog_.Clear();
  std::lock_guard<std::mutex> lock(mutex_);
  JsonAttributes attributes;
  // The attribute lists are read from the file kept beside this profile.
  LoadAttributeFile(profile, ProfileNameOf(path), attributes);
  profile_ = std::move(profile);
  path_ = path;
  status_ = "Loaded " + path;
  attributes_ = std::move(attributes);
  attribute_.clear();
  check_text_.clear();
  // The mapping choice is reset because its index pointed into the old profile's mappings.
  choice_ = {{}, {}, {}, kDeviceFields, {}, -1};
  PutInForce();
  return {};
}

std::string DatabaseEditor::Save(const std::string& name) {
  if (name.empty()) return "Load a profile or use Save As first.";
  if (!PlainFileName(name)) return "A profile name is a plain file name without quotes.";
  const std::string folder = DatabaseFolderPath();
  fs::CreateDirectories(folder);
  // The ".ini" extension is added through `WithExtension`, inside the database folder created
  // above.
  const std::string path = folder + "/" + WithExtension(name, ".ini");
  std::lock_guard<std::mutex> lock(mutex_);
  if (!SaveDatabaseConfig(profile_, path)) return "The profile could not be written to " + path + ".";
  WriteLogF(1, "Database profile saved : %s\n", path.c_str());
  // The saved path becomes the current path, so later Save and Load use this file.
  path_ = path;
  status_ = "Saved " + path;
  PutInForce();
  return {};
}

// Runs exactly one of the five edits on the chosen mapping; the profile goes into force only when
// the edit was not refused.
std::string DatabaseEditor::EditMappings(const std::string& button) {
  std::lock_guard<std::mutex> lock(mutex_);
  PanelRefusal refusal;
  if (button == "add") refusal = AddMapping(profile_, choice_);
  if (button == "update") refusal = UpdateMapping(profile_, choice_);
  if (button == "delete") refusal = DeleteMapping(profile_, choice_);
  if (button == "up") refusal = MoveMapping(profile_, choice_, -1);
  if (button == "down") refusal = MoveMapping(profile_, choice_, 1);
  if (!refusal.Refused()) PutInForce();
  return ShowRefusal(refusal);
}

std::string DatabaseEditor::AddHashColumns() {
  const std::string table = catalog_.Get().table;
  // The table is the one chosen in the catalog, not the one in the mapping choice.
  if (table.empty()) return ShowRefusal({"No Selection Made", "You must first select a table to add the hash columns to."});
  if (Path().empty()) return "Load or save the profile first: the hash columns' mappings are saved in it.";
  if (!ZPX_SQL_AddHashField(Profile(), table)) {
    return "The hash columns could not be added to " + table + " (see the server log).";
  }
  // The columns are read again so the new hash columns appear in the list.
  catalog_.ReadColumns(Profile(), table, kCaller);
  std::lock_guard<std::mutex> lock(mutex_);
  // When the mappings cannot be added, the columns stay on the server and the profile keeps its
  // previous mappings.
  if (!AddHashMapping(profile_, table, path_)) {
    return ShowRefusal({"Too many mappings", "The hash columns were added to " + table +
                                                 ", but their mappings could not be added to the profile."});
  }
  status_ = "Hash columns added to " + table + " and mapped in " + path_;
  PutInForce();
  return {};
}

std::string DatabaseEditor::CheckTheDatabase() {
  // `model` is null when no profile is in force, and its raw pointer is what gets passed to the
  // check.
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  DatabaseCheck check;
  const bool written = WriteDatabaseCheck(model.get(), check);
  std::lock_guard<std::mutex> lock(mutex_);
  // The check text is kept even when writing the file fails.
  check_text_ = check.text;
  if (!written) return std::string("The check could not be written to ") + kDatabaseCheckFile + ".";
  return {};
}

std::string DatabaseEditor::EditAttributes(const std::string& button, const std::string& argument) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Attributes are stored next to the profile file, so a path is needed first.
  if (path_.empty()) return "Load or save the profile first: its attributes are kept beside it.";
  if (button == "add_system_attribute" || button == "add_device_attribute") {
    if (argument.empty() || !QuotableText(argument)) return "An attribute name is a text without double quotes.";
    std::vector<std::string>& list = button == "add_system_attribute" ? attributes_.system : attributes_.device;
    if (!AddAttribute(list, argument)) return ShowRefusal({kTooManyAttributesCaption, kTooManyAttributesText});
    return {};
  }
  if (button == "delete_attribute") {
    // Row keys are "s<index>" and "d<index>".
    int at = 0;
    // `attribute_` "s3" selects index 3 of the system list and "d0" index 0 of the device list;
    // any other first letter is refused.
    std::vector<std::string>* list = attribute_.empty() ? nullptr
                                     : attribute_[0] == 's' ? &attributes_.system
                                     : attribute_[0] == 'd' ? &attributes_.device
                                                            : nullptr;
    if (!list || !ParseCount(attribute_.substr(1), static_cast<int>(list->size()) - 1, at)) {
      return ShowRefusal({"No Selection Made", "You must first select an attribute before deleting it."});
    }
    list->erase(list->begin() + at);
    attribute_.clear();
    return {};
  }
  // Only "save_attributes" reaches this point, and it writes both lists beside the profile.
  if (!SaveAttributeFile(ProfileNameOf(path_), attributes_)) return "The attribute file could not be written.";
  status_ = "Attributes saved in " + AttributeFilePath(ProfileNameOf(path_));
  return {};
}
