/*
 * Applies the panel's mapping buttons to a profile's mapping list. Each rule returns an empty
 * PanelRefusal when it was carried out, else a caption and text for a box, leaving the profile
 * unchanged. Add and update build a mapping from the table column and source field in the
 * MappingChoice; delete and move act on the chosen index and keep `choice.mapping` on a valid row
 * or at -1.
 */
#include "console/database_mappings.h"

#include <utility>

namespace {

constexpr const char* kNoSelection = "No Selection Made";

// False for -1 and for an index left past the end of the list.
bool ChosenMapping(const DatabaseProfile& profile, const MappingChoice& choice) {
  return choice.mapping >= 0 && choice.mapping < static_cast<int>(profile.mappings.size());
}

// The table column is checked before the source field, so an empty choice gets the table message.
PanelRefusal MissingSource(const MappingChoice& choice) {
  if (choice.table.empty() || choice.column.empty()) {
    return {kNoSelection, "You must first select a table field before creating a new data map."};
  }
  if (choice.group.empty() || choice.field.empty()) {
    return {kNoSelection, "You must first select an ZPX data field before creating a new data map."};
  }
  return {};
}

// Accepts while the count after adding stays at or below kMaxMappings; e.g. with the list already
// at the limit, adding one is refused.
PanelRefusal TooMany(const DatabaseProfile& profile, size_t adding) {
  if (profile.mappings.size() + adding <= static_cast<size_t>(kMaxMappings)) return {};
  return {"Too many mappings", "Maximum number or mapped fields exceeded!"};
}

FieldMapping MappingOf(const MappingChoice& choice) {
  return {choice.table, choice.column, choice.column_type, choice.group, choice.field};
}

}  // namespace

std::string MappingText(const FieldMapping& m) {
  return m.table + ":" + m.column + " => " + m.source_group + ":" + m.source_field;
}

PanelRefusal AddMapping(DatabaseProfile& profile, MappingChoice& choice) {
  PanelRefusal refusal = MissingSource(choice);
  // The count is checked only when the choice is complete, so an incomplete choice is always
  // refused for what it lacks.
  if (!refusal.Refused()) refusal = TooMany(profile, 1);
  if (refusal.Refused()) return refusal;
  profile.mappings.push_back(MappingOf(choice));
  // The new mapping, always the last, becomes the chosen one.
  choice.mapping = static_cast<int>(profile.mappings.size()) - 1;
  return {};
}

PanelRefusal UpdateMapping(DatabaseProfile& profile, const MappingChoice& choice) {
  if (!ChosenMapping(profile, choice)) {
    return {kNoSelection, "You must first select a mapped field before trying to update it."};
  }
  PanelRefusal refusal = MissingSource(choice);
  if (refusal.Refused()) return refusal;
  profile.mappings[choice.mapping] = MappingOf(choice);
  return {};
}

PanelRefusal DeleteMapping(DatabaseProfile& profile, MappingChoice& choice) {
  if (!ChosenMapping(profile, choice)) {
    return {kNoSelection, "You must first select a mapped field before trying to delete it."};
  }
  profile.mappings.erase(profile.mappings.begin() + choice.mapping);
  // The choice keeps its index, which now names the following mapping; deleting index 2 of 3
  // leaves 2 mappings, so the choice falls to -1.
  if (choice.mapping >= static_cast<int>(profile.mappings.size())) choice.mapping = -1;
  return {};
}

PanelRefusal MoveMapping(DatabaseProfile& profile, MappingChoice& choice, int step) {
  if (!ChosenMapping(profile, choice)) {
    return {kNoSelection, "You must first select a mapped field before using the up or down arrows."};
  }
  const int to = choice.mapping + step;
  // Moving the first mapping up or the last one down changes nothing and is not refused.
  if (to < 0 || to >= static_cast<int>(profile.mappings.size())) return {};
  std::swap(profile.mappings[choice.mapping], profile.mappings[to]);
  choice.mapping = to;
  return {};
}
