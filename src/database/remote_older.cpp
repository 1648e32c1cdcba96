#include <optional>

#include "database/remote_query_steps.h"
#include "database/remote_statement_text.h"
#include "database/sql_builder.h"
#include "database/write_policy.h"
#include "foundation/log.h"

namespace {

// One older buffer's run: a connection opened at the first statement and the worst status.
struct OlderRun {
  const DatabaseModel& model;
  const std::string& serial;
  std::string& message;
  const BufferConnector& connect;
  std::unique_ptr<DbConnection> db;
  int worst = 0;
};

int TableOfKind(const DatabaseModel& model, int kind) {
  for (size_t i = 0; i < model.tables.size(); ++i) {
    if (model.tables[i].kind == kind) return static_cast<int>(i);
  }
  return -1;
}

// The server's own look-up of a serial in `table`, under the profile's policy, with the
// serial bound. Nothing when the table cannot be looked up (then a new row is written).
std::optional<SqlStatement> SerialLookup(const DatabaseModel& model, int table, const std::string& serial, bool device) {
  if (table < 0 || serial.empty()) return std::nullopt;
  report_system_struct sys;
  sys.serial = sys.serial_number = serial;
  report_device_struct dev;
  dev.serial = serial;
  RowContext row;
  row.sys = &sys;
  row.dev = device ? &dev : nullptr;
  LookupRequest request;
  if (!LookupFor(model, table, row, 1, request)) return std::nullopt;
  return BuildLookup(request, KindOf(model.profile));
}

bool Connect(OlderRun& run) {
  if (run.db) return true;
  DbResult failure;
  run.db = run.connect(run.model.profile, "ZPX_ProcessRemoteQuery", failure);
  if (!run.db) run.message = failure.message;
  return run.db != nullptr;
}

// The row id of `serial` ("" when none or when the table cannot be looked up). Nothing when
// the database could not be reached: the run's message is then `failure_head` followed by
// the connector's text, and the run's status 1.
std::optional<std::string> FindRow(OlderRun& run, int table, const std::string& serial, bool device,
                                   const std::string& failure_head) {
  if (Connect(run)) {
    std::optional<SqlStatement> lookup = SerialLookup(run.model, table, serial, device);
    if (!lookup) return std::string();
    LookupAnswer found = RunLookup(*run.db, *lookup, 1);
    if (found.status != DbStatus::kConnectionError) return found.row_id;
    run.message = found.message;
  }
  run.message = failure_head + run.message + "\n";
  WriteLog(run.message, 0);
  run.worst = 1;
  return std::nullopt;
}

// Runs one statement; `where` names it in the failure lines ("sn %s, sysnew %d"...).
// False when the connection is gone.
bool RunStatement(OlderRun& run, const std::string& sql, const std::string& where) {
  DbResult result = RunBufferRow(*run.db, sql);
  if (result.status == DbStatus::kOk) return true;
  std::string line;
  if (result.status == DbStatus::kConnectionError) {
    line = FormatText("Connection to Database (%s) failed:\n    %s\n", where.c_str(), result.message.c_str());
  } else if (result.error_number == 0) {
    line = FormatText("Database Query (%s) failed:\n    %s\n", where.c_str(), result.message.c_str());
  } else {
    line = FormatText("Database Query error %u (%s):\n    %s\n", result.error_number, where.c_str(), result.message.c_str());
  }
  WriteLog(line, 0);
  if (run.worst == 0 || result.status == DbStatus::kConnectionError) run.message = line;
  run.worst = WorseStatus(run.worst, static_cast<int>(result.status));
  return result.status != DbStatus::kConnectionError;
}

bool RunSystem(OlderRun& run, const RemoteBuffer& buffer) {
  WriteLogF(0, "System Queries Detected : %d\n", buffer.system_count);
  if (buffer.system_count <= 0) return true;
  const std::string& sn = run.serial;
  int table = TableOfKind(run.model, kTableSystem);
  std::string table_name = table < 0 ? "" : run.model.tables[table].name;
  std::optional<std::string> row_id =
      FindRow(run, table, sn, false, FormatText("Connection to Database (sn %s) failed: ", sn.c_str()));
  if (!row_id) return false;
  std::optional<std::string> update;
  if (!row_id->empty() && IsPlainRowId(*row_id)) update = CompleteSystemUpdate(buffer.system_update, *row_id);
  bool system_new = !update;
  if (system_new) {
    WriteLogF(0, "SN %s needs new entry in table %s\n", sn.c_str(), table_name.c_str());
  } else {
    WriteLogF(0, "SN %s at recid %s of table '%s' will be updated \n", sn.c_str(), row_id->c_str(), table_name.c_str());
  }
  const std::string& sql = system_new ? buffer.system_insert : *update;
  WriteLog("System Query : ", 0);
  WriteLog(sql + "\n", 0);
  if (!RunStatement(run, sql, FormatText("sn %s, sysnew %d", sn.c_str(), system_new ? 1 : 0))) return false;
  if (!system_new) {
    // Components go with a new system row only; a retry after a partly written first
    // attempt finds the row and leaves them out.
    if (!buffer.components.empty()) {
      WriteLogF(0, "SN %s: %d component queries skipped, the system row was there\n", sn.c_str(),
                static_cast<int>(buffer.components.size()));
    }
    return true;
  }
  for (size_t i = 0; i < buffer.components.size(); ++i) {
    WriteLog(buffer.components[i] + "\n", 0);
    if (!RunStatement(run, buffer.components[i], FormatText("sn %s, sysnew#%d", sn.c_str(), static_cast<int>(i)))) {
      return false;
    }
  }
  return true;
}

// The device's serial: QSN, else the insert's value in the drive serial column.
std::string DeviceSerial(const DatabaseModel& model, int table, const RemoteDeviceStatements& device) {
  if (!device.serial.empty() || table < 0 || model.drive_serial_mapping < 0) return device.serial;
  const ModelTable& t = model.tables[table];
  std::optional<size_t> position;
  position = InsertColumnPosition(device.insert, MappedColumnName(model.profile.mappings[model.drive_serial_mapping]));
  for (size_t i = 0; !position && i < t.columns.size(); ++i) {
    if (t.columns[i].mapping == model.drive_serial_mapping) position = i;
  }
  if (!position) return {};
  return InsertValueAt(device.insert, *position, KindOf(model.profile) == DbKind::kMySql).value_or("");
}

bool RunDevices(OlderRun& run, const RemoteBuffer& buffer) {
  WriteLogF(0, "Device Queries Detected : %d\n", static_cast<int>(buffer.devices.size()));
  int table = TableOfKind(run.model, kTableDrive);
  std::string table_name = table < 0 ? "" : run.model.tables[table].name;
  for (size_t i = 0; i < buffer.devices.size(); ++i) {
    const RemoteDeviceStatements& device = buffer.devices[i];
    std::string devsn = DeviceSerial(run.model, table, device);
    std::string where = FormatText("syssn %s, dev %d, devsn %s", run.serial.c_str(), static_cast<int>(i), devsn.c_str());
    std::optional<std::string> row_id =
        FindRow(run, table, devsn, true, FormatText("Connection to Database (%s) failed:\n    ", where.c_str()));
    if (!row_id) return false;
    std::string sql;
    if (!row_id->empty() && IsPlainRowId(*row_id)) {
      WriteLogF(0, "Device SN %s at recid %s of table '%s' will be updated \n", devsn.c_str(), row_id->c_str(),
                table_name.c_str());
      sql = FillRowIdPlaceholder(device.update, *row_id);
    } else {
      WriteLogF(0, "Device SN %s needs new entry in table %s\n", devsn.c_str(), table_name.c_str());
      sql = device.insert;
    }
    WriteLog(sql + "\n", 0);
    if (!RunStatement(run, sql, where)) return false;
  }
  return true;
}

}  // namespace

int ProcessOlderBuffer(const DatabaseModel& model, const std::string& source_serial, const RemoteBuffer& buffer,
                       std::string& message, const BufferConnector& connect) {
  OlderRun run{model, source_serial, message, connect, nullptr, 0};
  if (RunSystem(run, buffer)) RunDevices(run, buffer);
  WriteLog("leaving function\n", 0);
  return run.worst;
}
