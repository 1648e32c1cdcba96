// The field mappings as the database panel edits them: what the operator has chosen (a
// table column, a source field, a mapping) and the add, update, delete and move rules with
// the boxes they refuse with.
#pragma once

#include <string>

#include "database/db_profile.h"

// What the operator has chosen in the panel's lists.
struct MappingChoice {
  std::string table, column, column_type;  // the database's table and column
  std::string group, field;                // the source group and field
  int mapping = -1;                        // the chosen mapping, -1 for none
};

// A box the panel answers a command with; empty `text` when the command was carried out.
struct PanelRefusal {
  std::string caption, text;
  bool Refused() const { return !text.empty(); }
};

// "%s:%s => %s:%s" (table, column, group, field).
std::string MappingText(const FieldMapping& mapping);

PanelRefusal AddMapping(DatabaseProfile& profile, MappingChoice& choice);
PanelRefusal UpdateMapping(DatabaseProfile& profile, const MappingChoice& choice);
PanelRefusal DeleteMapping(DatabaseProfile& profile, MappingChoice& choice);
// Moves the chosen mapping one place up (`step` -1) or down (+1); the choice follows it.
PanelRefusal MoveMapping(DatabaseProfile& profile, MappingChoice& choice, int step);
