// The fields of the database panel, in the order the operator works through them: profile,
// connection, policy, the database's tables, the source fields, the mappings, the check.
#include <algorithm>
#include <string>

#include "console/database_connection_fields.h"
#include "console/database_editor.h"
#include "console/reporting_fields.h"
#include "database/db_check.h"
#include "foundation/template_paths.h"

namespace {

// Group captions handed to every field built below; each Add...Fields function puts all of its
// fields under one of them.
constexpr const char* kProfileGroup = "Database Profile";
constexpr const char* kTablesGroup = "Database Tables";
constexpr const char* kSourceGroup = "ZPX Data Fields";
constexpr const char* kMappingGroup = "Field Mappings";
constexpr const char* kAttributeGroup = "JSON Attributes";
constexpr const char* kToolsGroup = "Database Tools";

// Builds a table field whose value is the chosen row's key; callers push `rows` and `row_keys` in
// step, so row i is picked by `row_keys[i]` and `chosen` must use the same key form, e.g. the
// mapping list uses index strings for both.
PanelField ListField(const std::string& key, const std::string& caption, const std::string& group,
                     const std::vector<std::string>& columns, const std::string& chosen) {
  PanelField f = MakePanelField(key, caption, group, FieldKind::kTable, chosen);
  f.columns = columns;
  return f;
}

// Load and Save are enabled only once a profile path is known; Save As is always enabled and
// prompts for a new name.
void AddProfileFields(std::vector<PanelField>& fields, const std::string& path, const std::string& status) {
  // The choices are the files of the Database template folder, and the value is the loaded file's
  // name, so nothing shows as chosen before the first load.
  fields.push_back(ChoiceField("profile", "Profile", kProfileGroup, TemplateFiles(TemplateKind::kDatabase),
                               ProfileFileName(path), "Choose a profile",
                               "The database profiles of the Database folder; choosing one loads it"));
  fields.push_back(ButtonField("load", "Load", kProfileGroup, "Reads the chosen profile again, dropping unsaved changes",
                               !path.empty()));
  fields.push_back(ButtonField("save", "Save", kProfileGroup, "Writes the profile to its file", !path.empty()));
  PanelField save_as = ButtonField("save_as", "Save As...", kProfileGroup, "Writes the profile under a new name");
  save_as.prompt = "Save the database profile as";
  fields.push_back(save_as);
  // The status notice appears only after a load or save left text in `status_`.
  if (!status.empty()) fields.push_back(MakePanelField("status", "Profile", kProfileGroup, FieldKind::kNotice, status));
}

// Builds from a snapshot of the catalog, so tables, columns and message all come from the same
// read.
void AddTableFields(std::vector<PanelField>& fields, const DatabaseCatalog::Snapshot& catalog,
                    const MappingChoice& choice) {
  fields.push_back(ButtonField("read_tables", "Read Tables", kTablesGroup,
                               "Connects to the database and lists its tables"));
  // Enabled only once the snapshot has a chosen table, the table the hash columns go into.
  fields.push_back(ButtonField("add_hash", "Add Hash Columns", kTablesGroup,
                               "Adds the HASH and HASH_KEY columns to the chosen table and maps them to the erasure "
                               "security hash and key",
                               !catalog.table.empty()));
  // The catalog's message, such as the result of the last read, is shown only when it is not
  // empty.
  if (!catalog.message.empty()) {
    fields.push_back(MakePanelField("catalog_message", "Database", kTablesGroup, FieldKind::kNotice, catalog.message));
  }
  PanelField tables = ListField("db_tables", "Tables", kTablesGroup, {"Table"}, catalog.table);
  for (const std::string& t : catalog.tables) {
    tables.rows.push_back({t});
    tables.row_keys.push_back(t);
  }
  fields.push_back(tables);
  // The chosen column is shown only when the choice's table is the one whose columns the snapshot
  // lists; e.g. with `choice.table` "A" and `catalog.table` "B", the column name belongs to
  // another table, so no row is marked.
  PanelField columns = ListField("db_columns", catalog.table.empty() ? "Columns" : "Columns of " + catalog.table,
                                 kTablesGroup, {"Column", "Type"},
                                 choice.table == catalog.table ? choice.column : std::string());
  for (const DbColumnInfo& c : catalog.columns) {
    columns.rows.push_back({c.name, c.type});
    columns.row_keys.push_back(c.name);
  }
  fields.push_back(columns);
}

void AddSourceFields(std::vector<PanelField>& fields, const MappingChoice& choice) {
  PanelField group = MakePanelField("source_group", "Field Group", kSourceGroup, FieldKind::kChoice, "0",
                                    "Which values of a processed system the list below offers");
  group.choices = SourceGroups();
  // A negative position from PositionOf is shown as 0, the first group, so the choice box always
  // has a valid value.
  group.value = std::to_string(std::max(0, PositionOf(SourceGroups(), choice.group)));
  fields.push_back(group);
  // The list is captioned with the group's own name; its rows and keys are that group's field
  // names.
  PanelField list = ListField("source_fields", choice.group, kSourceGroup, {"Field"}, choice.field);
  for (const std::string& name : SourceFieldsOf(choice.group)) {
    list.rows.push_back({name});
    list.row_keys.push_back(name);
  }
  fields.push_back(list);
}

void AddMappingFields(std::vector<PanelField>& fields, const DatabaseProfile& profile, const MappingChoice& choice) {
  fields.push_back(ButtonField("add", "Add", kMappingGroup, "Maps the chosen table column to the chosen ZPX field"));
  fields.push_back(ButtonField("update", "Update", kMappingGroup,
                               "Changes the chosen mapping to the chosen table column and ZPX field"));
  fields.push_back(ButtonField("delete", "Delete", kMappingGroup, "Removes the chosen mapping"));
  fields.push_back(ButtonField("up", "Move Up", kMappingGroup, "Moves the chosen mapping one place up"));
  fields.push_back(ButtonField("down", "Move Down", kMappingGroup, "Moves the chosen mapping one place down"));
  // Row keys are zero-based indices while the "#" column counts from 1: mapping 0 shows as "1" and
  // is chosen by key "0". A choice of -1 passes "" so no row is marked.
  PanelField table = ListField("mappings", std::to_string(profile.mappings.size()) + " Mapped Fields", kMappingGroup,
                               {"#", "Mapping", "Column Type"}, choice.mapping < 0 ? "" : std::to_string(choice.mapping));
  for (size_t i = 0; i < profile.mappings.size(); ++i) {
    table.rows.push_back({std::to_string(i + 1), MappingText(profile.mappings[i]), profile.mappings[i].column_type});
    table.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(table);
}

// Row keys are "s" or "d" plus the index within that list; e.g. the first system and the first
// device attribute get "s0" and "d0", so equal indices stay distinct keys.
void AddAttributeFields(std::vector<PanelField>& fields, const JsonAttributes& attributes, const std::string& chosen) {
  PanelField add_system = ButtonField("add_system_attribute", "Add System Attribute...", kAttributeGroup,
                                      "Adds a name to the attributes sent for each system");
  add_system.prompt = "System attribute name";
  fields.push_back(add_system);
  PanelField add_device = ButtonField("add_device_attribute", "Add Device Attribute...", kAttributeGroup,
                                      "Adds a name to the attributes sent for each device");
  add_device.prompt = "Device attribute name";
  fields.push_back(add_device);
  fields.push_back(ButtonField("delete_attribute", "Delete Attribute", kAttributeGroup, "Removes the chosen attribute"));
  fields.push_back(ButtonField("save_attributes", "Save Attributes", kAttributeGroup,
                               "Writes the attributes to the profile's attribute file"));
  // System attributes are listed before device attributes.
  PanelField table = ListField("attributes", "Attributes", kAttributeGroup, {"Attribute"}, chosen);
  for (size_t i = 0; i < attributes.system.size(); ++i) {
    table.rows.push_back({attributes.system[i] + " (System)"});
    table.row_keys.push_back("s" + std::to_string(i));
  }
  for (size_t i = 0; i < attributes.device.size(); ++i) {
    table.rows.push_back({attributes.device[i] + " (Device)"});
    table.row_keys.push_back("d" + std::to_string(i));
  }
  fields.push_back(table);
}

void AddToolFields(std::vector<PanelField>& fields, const std::string& check_text) {
  fields.push_back(ButtonField("db_check", "Check Database", kToolsGroup,
                               "Checks the database against current and future requirements"));
  // The Data Miner and Script Editor buttons carry a page address as their value, naming the
  // window model each one opens.
  PanelField miner = ButtonField("data_miner", "Data Miner", kToolsGroup,
                                 "Builds and runs SELECT queries against the database and exports the results");
  miner.value = "/static/window.html?model=Data%20Miner";
  fields.push_back(miner);
  PanelField scripts = ButtonField("script_editor", "Script Editor", kToolsGroup,
                                   "Writes, checks and test-runs the HTTP and database scripts of the override folder");
  scripts.value = "/static/window.html?model=Database%20Scripting";
  fields.push_back(scripts);
  // The check result is shown, captioned with the check file's name, only after a check has run.
  if (!check_text.empty()) {
    fields.push_back(MakePanelField("check_text", kDatabaseCheckFile, kToolsGroup, FieldKind::kNotice, check_text));
  }
}

}  // namespace

// Copies every member guarded by `mutex_` in one locked block, then builds the fields from the
// copies without the lock. The catalog is read through its own Get, outside the lock.
std::vector<PanelField> DatabaseEditor::Fields() {
  DatabaseProfile profile;
  std::string path, status, check_text, attribute;
  JsonAttributes attributes;
  MappingChoice choice;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    profile = profile_;
    path = path_;
    status = status_;
    choice = choice_;
    check_text = check_text_;
    attributes = attributes_;
    attribute = attribute_;
  }
  std::vector<PanelField> fields;
  AddProfileFields(fields, path, status);
  AddConnectionFields(fields, profile);
  AddTableFields(fields, catalog_.Get(), choice);
  AddSourceFields(fields, choice);
  AddMappingFields(fields, profile, choice);
  // The attribute group exists only for profiles of JSON kind; every other group is always
  // present.
  if (KindOf(profile) == DbKind::kJson) AddAttributeFields(fields, attributes, attribute);
  AddToolFields(fields, check_text);
  return fields;
}
