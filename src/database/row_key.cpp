/*
 * Resolves a row's column values from the profile's field mappings. ColumnValue finds the column's
 * mapping, fetches that source field's text and prepares it for the column's type, size and the
 * profile's kind. RowKeyValue applies this to the table's id column, and ColumnMappedTo finds a
 * column by source field.
 */
#include "database/row_key.h"

#include "database/source_fields.h"

namespace {

// A column's mapping is an index into the profile's mappings. A negative or too-large index yields
// null, so the column reads as empty.
const FieldMapping* MappingOf(const DatabaseModel& model, const ModelColumn& column) {
  if (column.mapping < 0 || column.mapping >= static_cast<int>(model.profile.mappings.size())) return nullptr;
  return &model.profile.mappings[column.mapping];
}

}  // namespace

SqlValue ColumnValue(const DatabaseModel& model, int table, int column, const RowContext& row) {
  const ModelTable& t = model.tables[table];
  const ModelColumn& c = t.columns[column];
  const FieldMapping* mapping = MappingOf(model, c);
  std::string value = mapping == nullptr ? std::string() : SourceFieldValue(*mapping, row);
  // Rows of batteries without a serial number still need a key of their own to be found by.
  if (value.empty() && t.kind == kTableBattery && column == t.id_column && row.sys != nullptr) {
    // Example: a battery row with no mapped key, on a system whose serial is "ABC", is keyed
    // "ABC_battery".
    value = SystemSerial(*row.sys) + "_battery";
  }
  return PrepareValue(value, c.type, c.size, KindOf(model.profile));
}

std::string RowKeyValue(const DatabaseModel& model, int table, const RowContext& row) {
  const ModelTable& t = model.tables[table];
  // An id column outside the columns vector means the table has no key. The function returns empty
  // instead of indexing out of range.
  if (t.id_column < 0 || t.id_column >= static_cast<int>(t.columns.size())) return {};
  return ColumnValue(model, table, t.id_column, row).text;
}

int ColumnMappedTo(const DatabaseModel& model, int table, std::initializer_list<const char*> fields) {
  const ModelTable& t = model.tables[table];
  // Fields are tried in the order given, so the earliest field that any column maps to wins. Only
  // the field name is compared, never the group.
  for (const char* field : fields) {
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const FieldMapping* mapping = MappingOf(model, t.columns[i]);
      if (mapping != nullptr && mapping->source_field == field) return static_cast<int>(i);
    }
  }
  return -1;
}
