/*
 * Reads a Chromebook profile from the override folder's "PXE" folder into a ChromebookProfile,
 * parsing the file with the product INI parser and copying the fields runs and the panel use. It
 * then fills the condition categories, grade names and user fields from the files the profile
 * names. LoadChromebookProfile takes the profile name from the server settings, passes the current
 * profile so its categories can be reused, and installs the result through SetChromebookProfile.
 * The remaining functions answer panel questions: which buttons are available and which profile
 * names exist.
 */
#include "chromebook/profile_values.h"

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/condition_file.h"
#include "profiles/product_settings.h"
#include "profiles/profile_format.h"
#include "profiles/user_field_template.h"

namespace {

// Copies each category's name, its multiple flag, and the text and grade of each choice.
std::vector<ConditionCategory> ToCategories(const std::vector<SystemConditionCategory>& records) {
  std::vector<ConditionCategory> categories;
  for (const SystemConditionCategory& r : records) {
    ConditionCategory c;
    c.name = r.name;
    c.multiple = r.multiple;
    for (const SystemConditionChoice& choice : r.choices) c.choices.push_back({choice.text, choice.grade});
    categories.push_back(std::move(c));
  }
  return categories;
}

}  // namespace

ChromebookProfile ReadChromebookProfile(const std::string& override_folder, const std::string& name,
                                        const ChromebookProfile& loaded) {
  ChromebookProfile profile;
  profile.name = name;
  std::optional<std::string> text;
  // An empty name skips the read, so it is logged like an unreadable file and the profile returns
  // with only its name set.
  if (!name.empty()) text = LoadSettingsText(override_folder + "PXE\\" + name + ".PXE");
  if (!text) {
    WriteLogF(0, "Chromebook profile %s could not be read\n", name.c_str());
    return profile;
  }
  ProductSettings ps;
  ProfileReadOptions options;
  options.read_printer = false;
  ParseProductINI(*text, ps, options);
  profile.report_on_completion = ps.report_on_completion;
  profile.autogenerate_template = ps.autogenerate_template;
  profile.use_custom_system_label = ps.use_custom_system_label;
  profile.default_log_folder = ps.default_log_folder;
  profile.report_folder = ps.report_folder;
  // The client profile reader leaves the label template to the server; runs need the file's.
  GetIniValue(*text, "[TEMPLATES]", "SYSTEM_LABEL_TEMPLATE", profile.system_label_template);
  profile.system_condition_file = ps.system_condition_file;
  profile.user_fields_template = ps.user_fields_template;
  profile.require_condition_input = ps.require_condition_input;
  // The settings field is spelled battery_pass_threshhold and is copied as it stands.
  profile.battery_pass_threshold = ps.battery_pass_threshhold;
  profile.functional_grade = ps.functional_grade;
  profile.use_database = ps.use_database;
  profile.database_config_file = ps.database_config_file;

  // The loaded categories are reused only when they are non-empty and name the same condition
  // file; an empty file name leaves the categories empty.
  if (!loaded.condition_categories.empty() && loaded.system_condition_file == profile.system_condition_file) {
    profile.condition_categories = loaded.condition_categories;
  } else if (!profile.system_condition_file.empty()) {
    profile.condition_categories =
        ToCategories(LoadSystemConditionFile(override_folder, profile.system_condition_file));
  }
  // Grade names are read whether or not a condition file is named.
  profile.condition_grade_names = SysCnd(override_folder);

  std::vector<UserFieldRecord> fields;
  if (LoadUserFields(override_folder, profile.user_fields_template, fields)) {
    for (const UserFieldRecord& f : fields) profile.user_fields.push_back({f.name, f.display_name});
  }
  return profile;
}

void LoadChromebookProfile() {
  const std::string name = GetServerSettings().chromebook.pxe_profile;
  SetChromebookProfile(ReadChromebookProfile(State().override_folder, name, CurrentRunContext().profile));
}

bool CosmeticGradingAvailable(const ChromebookProfile& profile) {
  return profile.require_condition_input != 0 && !profile.system_condition_file.empty();
}

bool UserFieldsAvailable(const ChromebookProfile& profile) { return !profile.user_fields_template.empty(); }

std::vector<std::string> ChromebookProfileNames(const std::string& override_folder) {
  std::vector<std::string> names;
  // Matching ignores case, and size-4 removes the extension, so "Base.PXE" gives "Base".
  for (const std::string& file : fs::ListSorted(fs::Resolve(override_folder + "PXE"))) {
    if (fs::EndsWithIgnoreCase(file, ".pxe")) names.push_back(file.substr(0, file.size() - 4));
  }
  return names;
}
