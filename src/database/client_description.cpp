// The table model as clients read it (HB_GET_DATABASE_CONFIG): built whole, any length.
#include "database/table_model.h"
#include "foundation/log.h"

// Only tables whose kind is not kTableUnknown are written, and TABLE_COUNT counts that same set,
// so section numbers run without gaps: with three tables where the second is unknown, the sections
// are TABLE_00 and TABLE_01 and TABLE_COUNT is 2.
std::string WriteClientDescription(const DatabaseModel& model) {
  std::string out = "\n\n[MAPPING]\n";
  out += FormatText("%-20s   =  %d\n", "DSN_MAP_IDX", model.drive_serial_mapping);
  out += FormatText("%-20s   =  %d\n\n", "DSTATUS_MAP_IDX", model.drive_result_mapping);
  int known = 0;
  for (const ModelTable& t : model.tables) known += t.kind != kTableUnknown;
  out += FormatText("[GENERAL]\nTABLE_COUNT = %d\n", known);
  int number = 0;
  for (const ModelTable& t : model.tables) {
    if (t.kind == kTableUnknown) continue;
    out += FormatText("\n\n[TABLE_%02d]\nNAME       =  \"%s\"\nFIELDS       =  %d\n\n", number++, t.name.c_str(),
                      static_cast<int>(t.columns.size()));
    out += FormatText("TABLE_TYPE =  %d\nID_FIELD   =  %d\n\n", t.kind, t.id_column);
    // Field numbers restart at 00 in each table, and FIELDS above equals the number of FIELD_nn
    // groups written here.
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const ModelColumn& c = t.columns[i];
      int n = static_cast<int>(i);
      out += FormatText("FIELD_%02d_NAME       =  \"%s\"\n", n, c.name.c_str());
      out += FormatText("FIELD_%02d_TYPE       =  \"%s\"\n", n, c.type.c_str());
      out += FormatText("FIELD_%02d_SIZE       =  %d\n", n, c.size);
      out += FormatText("FIELD_%02d_MAP       =  %d\n", n, c.mapping);
    }
  }
  // The complete text also goes to the server log before it is returned.
  WriteLog("Tables!\n-------------------\n", 0);
  WriteLog(out, 0);
  return out;
}
