// BuildDatabaseBuffer: a system's statements handed over as a version-2 [DATABASE] buffer.
// A buffer line holds its value between double quotes on one line, so a text value with a
// double quote or a line end is written as a concatenation with CHAR(n) for those
// characters: the row still stores the value verbatim.

#include "database/sql_builder.h"
#include "database/upload_rows.h"
#include "database/write_policy.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"

namespace {

bool NeedsSplit(const SqlValue& v) {
  return v.kind == SqlValue::kText && v.text.find_first_of("\"\r\n") != std::string::npos;
}

// Position of the next '?' placeholder at or after `from`, outside quoted names and texts.
size_t NextPlaceholder(const std::string& sql, size_t from) {
  char close = 0;
  for (size_t i = from; i < sql.size(); ++i) {
    char c = sql[i];
    if (close != 0) {
      if (c == close) close = 0;
    } else if (c == '`' || c == '\'') {
      close = c;
    } else if (c == '[') {
      close = ']';
    } else if (c == '?') {
      return i;
    }
  }
  return std::string::npos;
}

// CONCAT(?,CHAR(34),?) on MySQL, ?+CHAR(34)+? on SQL Server, with the pieces as parameters.
std::string SplitValue(const std::string& text, DbKind kind, std::vector<SqlValue>& params) {
  std::string joined = kind == DbKind::kSqlServer ? "" : "CONCAT(";
  const char* glue = kind == DbKind::kSqlServer ? "+" : ",";
  std::string piece;
  for (char c : text) {
    if (c != '"' && c != '\r' && c != '\n') {
      piece += c;
      continue;
    }
    params.push_back(SqlValue{SqlValue::kText, piece});
    piece.clear();
    joined += FormatText("?%sCHAR(%d)%s", glue, static_cast<int>(c), glue);
  }
  params.push_back(SqlValue{SqlValue::kText, piece});
  joined += "?";
  if (kind != DbKind::kSqlServer) joined += ")";
  return joined;
}

std::string BufferText(const SqlStatement& s, DbKind kind) {
  SqlStatement out;
  size_t pos = 0;
  for (const SqlValue& v : s.params) {
    size_t at = NextPlaceholder(s.sql, pos);
    if (at == std::string::npos) break;
    out.sql += s.sql.substr(pos, at - pos);
    if (NeedsSplit(v)) {
      out.sql += SplitValue(v.text, kind, out.params);
    } else {
      out.sql += "?";
      out.params.push_back(v);
    }
    pos = at + 1;
  }
  out.sql += s.sql.substr(pos);
  return RenderStatement(out, kind);
}

}  // namespace

std::string BuildDatabaseBuffer(const DatabaseModel& model, const report_system_struct& sys,
                                const report_device_struct* dev) {
  const DbKind kind = KindOf(model.profile);
  std::string groups;
  int count = 0;
  for (const UploadRow& r : UploadRows(model, sys, dev)) {
    LookupRequest lookup;
    if (!LookupFor(model, r.table, r.row, r.nth, lookup)) continue;
    SqlStatement insert = BuildInsert(model, r.table, r.row);
    if (insert.sql.empty()) continue;
    SqlStatement update = BuildUpdate(model, r.table, r.row, kRowIdPlaceholder);
    groups += FormatText("SQL_%d_TEST   = \"%s\"\n", count, BufferText(BuildLookup(lookup, kind), kind).c_str());
    groups += FormatText("SQL_%d_UPDATE = \"%s\"\n", count, BufferText(update, kind).c_str());
    groups += FormatText("SQL_%d_NEW    = \"%s\"\n", count, BufferText(insert, kind).c_str());
    ++count;
  }
  return FormatText("[DATABASE]\nTEMPLATE = \"%s\"\nVERSION = 2\nTABLECOUNT = %d\n", ProfileNameOf(model.path).c_str(),
                    count) +
         groups;
}
