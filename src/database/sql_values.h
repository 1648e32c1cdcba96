// The values a mapping's source field takes from a processed system, and how a value is
// prepared for its column: stored verbatim (cut to the column's size, at most 1,023
// characters), bare only as a numeric literal in a numeric column, NULL when a numeric
// column gets something else, quoted text otherwise.
#pragma once

#include <string>

#include "database/db_backend.h"
#include "database/db_profile.h"
#include "reports/report_records.h"

// What one row is written from: the system, the device (drive tables) and the component or
// battery index (component and battery tables; -1 when none).
struct RowContext {
  const report_system_struct* sys = nullptr;
  const report_device_struct* dev = nullptr;
  int component = -1;
  int battery = -1;
  bool live = false;  // taken from a client's live record rather than a device log
};

// The text of a source field ("Erasure Start Date", "System Serial Number", a user field's
// name...) for the row, in the field's format.
std::string SourceFieldValue(const FieldMapping& mapping, const RowContext& row);

// QuoteValue's successor: the value as bound for a column of `column_type` and `size`.
SqlValue PrepareValue(const std::string& value, const std::string& column_type, int size, DbKind kind);
// An optional sign, digits with an optional fraction, an optional exponent; nothing else.
bool IsNumericLiteral(const std::string& text);
