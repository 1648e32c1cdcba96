/*
 * Runs one SQL statement on a MySQL session and returns its rows as text cells. RunMySqlText sends
 * plain SQL and reads the whole result with mysql_store_result. RunMySqlBound prepares the
 * statement, binds each value as a string or NULL, and reads rows through 256-byte buffers,
 * fetching longer cells again in full. When max_rows is nonzero, both stop after that many rows,
 * and both log any failure with the caller's name.
 */
#include "database/mysql_statement.h"

#include <algorithm>
#include <memory>

#include "database/mysql_errors.h"
#include "foundation/log.h"

namespace {

// A max_rows of 0 means no limit. With max_rows 3 the loop stops once three rows are held.
bool RowsWanted(const DbResult& result, size_t max_rows) { return max_rows == 0 || result.rows.size() < max_rows; }

DbResult QueryFailed(DbResult failure, const std::string& caller, const SqlStatement& statement) {
  WriteLogF(1, "%s -> MySQL Failed to Query: %s\n       %s\n", caller.c_str(), failure.message.c_str(),
            RenderStatement(statement, DbKind::kMySql).c_str());
  return failure;
}

DbResult FetchFailed(DbResult failure, const std::string& caller) {
  WriteLogF(1, "%s -> MySQL Failed to Fetch: %s\n", caller.c_str(), failure.message.c_str());
  return failure;
}

struct StatementCloser {
  void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

}  // namespace

DbResult RunMySqlText(MYSQL* mysql, const std::string& caller, const SqlStatement& statement, size_t max_rows) {
  if (mysql_real_query(mysql, statement.sql.data(), statement.sql.size()) != 0) {
    return QueryFailed(MySqlFailure(mysql), caller, statement);
  }
  DbResult result;
  std::unique_ptr<MYSQL_RES, ResultFreer> rows(mysql_store_result(mysql));
  // A null result with a nonzero field count means the rows could not be read. With a field count
  // of 0 the statement (an INSERT, say) has no result set, and an empty result counts as success.
  if (!rows) {
    if (mysql_field_count(mysql) != 0) return FetchFailed(MySqlFailure(mysql), caller);
    return result;
  }
  unsigned columns = mysql_num_fields(rows.get());
  while (RowsWanted(result, max_rows)) {
    MYSQL_ROW row = mysql_fetch_row(rows.get());
    if (row == nullptr) break;
    unsigned long* lengths = mysql_fetch_lengths(rows.get());
    auto& cells = result.rows.emplace_back();
    // Lengths come from mysql_fetch_lengths, so a cell holding zero bytes stays whole. A NULL cell
    // becomes an empty string.
    for (unsigned i = 0; i < columns; ++i) cells.emplace_back(row[i] ? std::string(row[i], lengths[i]) : "");
  }
  return result;
}

DbResult RunMySqlBound(MYSQL* mysql, const std::string& caller, const SqlStatement& statement, size_t max_rows) {
  std::unique_ptr<MYSQL_STMT, StatementCloser> prepared(mysql_stmt_init(mysql));
  if (!prepared) return QueryFailed(MySqlFailure(mysql), caller, statement);
  MYSQL_STMT* st = prepared.get();
  if (mysql_stmt_prepare(st, statement.sql.data(), statement.sql.size()) != 0) {
    return QueryFailed(MySqlFailure(st), caller, statement);
  }
  // Checked before binding, because mysql_stmt_bind_param reads one MYSQL_BIND for each
  // placeholder from params.
  if (mysql_stmt_param_count(st) != statement.params.size()) {
    return QueryFailed({DbStatus::kQueryError, 0, "placeholders and values differ in number", {}}, caller,
                       statement);
  }
  // Numbers go as text too: the server converts them for the column, as it does a literal.
  std::vector<MYSQL_BIND> params(statement.params.size());
  // params[i].length points into lengths, and buffer points into the statement's own text, so both
  // must outlive mysql_stmt_execute.
  std::vector<unsigned long> lengths(statement.params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const SqlValue& value = statement.params[i];
    if (value.kind == SqlValue::kNull) {
      params[i].buffer_type = MYSQL_TYPE_NULL;
      continue;
    }
    lengths[i] = value.text.size();
    params[i].buffer_type = MYSQL_TYPE_STRING;
    params[i].buffer = const_cast<char*>(value.text.data());
    params[i].buffer_length = lengths[i];
    params[i].length = &lengths[i];
  }
  if (mysql_stmt_bind_param(st, params.data()) != 0 || mysql_stmt_execute(st) != 0) {
    return QueryFailed(MySqlFailure(st), caller, statement);
  }

  DbResult result;
  std::unique_ptr<MYSQL_RES, ResultFreer> meta(mysql_stmt_result_metadata(st));
  // No metadata means the statement returns no result set, so an empty result is success.
  if (!meta) return result;
  if (mysql_stmt_store_result(st) != 0) return FetchFailed(MySqlFailure(st), caller);
  unsigned columns = mysql_num_fields(meta.get());
  std::vector<MYSQL_BIND> cells(columns);
  std::vector<std::string> buffers(columns);
  std::vector<unsigned long> cell_lengths(columns);
  std::vector<my_bool> nulls(columns);
  for (unsigned i = 0; i < columns; ++i) {
    // Each cell is first read into 256 bytes. cell_lengths receives the cell's full length even
    // when the cell does not fit.
    buffers[i].resize(256);
    cells[i].buffer_type = MYSQL_TYPE_STRING;
    cells[i].buffer = buffers[i].data();
    cells[i].buffer_length = buffers[i].size();
    cells[i].length = &cell_lengths[i];
    cells[i].is_null = &nulls[i];
  }
  if (mysql_stmt_bind_result(st, cells.data()) != 0) return FetchFailed(MySqlFailure(st), caller);
  while (RowsWanted(result, max_rows)) {
    int fetched = mysql_stmt_fetch(st);
    if (fetched == MYSQL_NO_DATA) break;
    // MYSQL_DATA_TRUNCATED falls through as a normal row, and the long cells are fetched again
    // below.
    if (fetched == 1) return FetchFailed(MySqlFailure(st), caller);
    auto& row = result.rows.emplace_back();
    for (unsigned i = 0; i < columns; ++i) {
      // A NULL cell becomes an empty string, as in RunMySqlText.
      if (nulls[i]) {
        row.emplace_back();
        continue;
      }
      std::string cell(buffers[i].data(), std::min<size_t>(cell_lengths[i], buffers[i].size()));
      // Example: a 300-byte cell leaves 256 bytes in the buffer. The string is grown to 300 bytes,
      // and mysql_stmt_fetch_column refetches column i into it from offset 0.
      if (cell_lengths[i] > buffers[i].size()) {
        // A longer cell is fetched whole on its own.
        cell.resize(cell_lengths[i]);
        MYSQL_BIND whole{};
        whole.buffer_type = MYSQL_TYPE_STRING;
        whole.buffer = cell.data();
        whole.buffer_length = cell.size();
        if (mysql_stmt_fetch_column(st, &whole, i, 0) != 0) return FetchFailed(MySqlFailure(st), caller);
      }
      row.push_back(std::move(cell));
    }
  }
  return result;
}
