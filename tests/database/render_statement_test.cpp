/*
 * Checks that RenderStatement puts a literal in place of each ? parameter, in the order given.
 * Quotes are doubled in both dialects, backslashes are doubled only for MySQL, numbers stay bare
 * and nulls become NULL. A ? inside bracket, backtick, double-quote or single-quote quoting stays
 * as written. A ? with no parameter left also stays, as in "SELECT 'only one', ?".
 */
#include <gtest/gtest.h>

#include "database/db_backend.h"

namespace {

// Text values are rendered single-quoted, so an empty text becomes ''.
SqlValue Text(const std::string& text) { return {SqlValue::kText, text}; }

struct RenderCase {
  std::string sql;
  std::vector<SqlValue> params;
  std::string mysql, sql_server;
};

TEST(RenderStatement, WritesEachValueAsALiteralOfTheDialect) {
  const RenderCase cases[] = {
      {"INSERT INTO `t` (`a`,`b`,`c`) VALUES (?,?,?)",
       {Text("WD-1'2"), {SqlValue::kNumber, "-12.5"}, {SqlValue::kNull, ""}},
       "INSERT INTO `t` (`a`,`b`,`c`) VALUES ('WD-1''2',-12.5,NULL)",
       "INSERT INTO `t` (`a`,`b`,`c`) VALUES ('WD-1''2',-12.5,NULL)"},
      {"SELECT recid FROM t WHERE a = ?", {Text("C:\\path\\")},
       "SELECT recid FROM t WHERE a = 'C:\\\\path\\\\'", "SELECT recid FROM t WHERE a = 'C:\\path\\'"},
      {"UPDATE [t?] SET [b] = ? WHERE c = '?' AND `d?` = ? AND \"e?\" = ?",
       {Text("say \"hi\""), Text(""), Text("Grüße")},
       "UPDATE [t?] SET [b] = 'say \"hi\"' WHERE c = '?' AND `d?` = '' AND \"e?\" = 'Grüße'",
       "UPDATE [t?] SET [b] = 'say \"hi\"' WHERE c = '?' AND `d?` = '' AND \"e?\" = 'Grüße'"},
      {"SELECT ?, ?", {Text("only one")}, "SELECT 'only one', ?", "SELECT 'only one', ?"},
  };
  for (const auto& c : cases) {
    SqlStatement statement{c.sql, c.params};
    EXPECT_EQ(RenderStatement(statement, DbKind::kMySql), c.mysql) << c.sql;
    EXPECT_EQ(RenderStatement(statement, DbKind::kSqlServer), c.sql_server) << c.sql;
  }
}

}  // namespace
