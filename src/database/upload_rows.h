// The rows an upload of a system writes, in order: per table, the system once, each device,
// each component of the table's kind; with the rank (nth) of each row among the rows of the
// same table and key, so that a system's second processor finds its own row.
#pragma once

#include <vector>

#include "database/sql_values.h"
#include "database/table_model.h"

struct UploadRow {
  int table = 0;
  RowContext row;
  int nth = 1;
};

// Logs "processing table ..." per table and "component ..." per component row.
std::vector<UploadRow> UploadRows(const DatabaseModel& model, const report_system_struct& sys,
                                  const report_device_struct* dev);
