// The connection and update-policy fields of the database panel: where the database is, how
// to log in, which kind it is and how existing rows are treated, read from and written to
// the profile being edited.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/db_profile.h"
#include "foundation/panel_model.h"

constexpr const char* kConnectionGroup = "Database Connection";
constexpr const char* kPolicyGroup = "Update Policy";

// The update policies the panel offers, in order, with the profile's own value added when
// it is none of them.
std::vector<int> PolicyChoices(int overwrite_days);
std::string PolicyChoiceText(int overwrite_days);

void AddConnectionFields(std::vector<PanelField>& fields, const DatabaseProfile& profile);

// Changes the field `key` of `profile` to `value`: "" when done, the reason when refused,
// nullopt when `key` is not a connection or policy field.
std::optional<std::string> SetConnectionField(DatabaseProfile& profile, const std::string& key,
                                              const std::string& value);
