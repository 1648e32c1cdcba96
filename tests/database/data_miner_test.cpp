// The data miner's statements, its SELECT guard, query files and result exports.
#include <gtest/gtest.h>

#include "database/data_miner.h"
#include "support/temp_folder.h"

namespace {

// Parameters come in the order group, connector, field, op, value, but the table is placed third
// in the QueryRow; it defaults to "drives".
QueryRow Row(const std::string& group, const std::string& connector, const std::string& field, const std::string& op,
             const std::string& value, const std::string& table = "drives") {
  return {group, connector, table, field, op, value};
}

TEST(DataMiner, BuildsGroupedConditions) {
  // In the cases, the "(type)" suffix is dropped from a field, rows in one group are joined by the
  // later row's connector, and groups are ANDed in name order. A "%" value turns "=" into LIKE,
  // and the table comes from the first row given. A QRY9 row adds no WHERE, and with no rows the
  // table name is empty.
  struct Case {
    std::vector<QueryRow> rows;
    std::string sql;
  } cases[] = {
      {{Row("QRY1", "AND", "sn (varchar(64))", "=", "'a'"), Row("QRY1", "OR", "sn", "=", "'b'"),
        Row("QRY2", "AND", "result", "=", "'PASSED'")},
       "SELECT * from drives WHERE ( sn = 'a' OR sn = 'b' ) AND ( result = 'PASSED' )"},
      {{Row("QRY3", "AND", "model", "=", "'WD%'")}, "SELECT * from drives WHERE ( model LIKE 'WD%' )"},
      {{Row("QRY2", "AND", "a", ">", "1", "first"), Row("QRY1", "AND", "b", "<", "2", "second")},
       "SELECT * from first WHERE ( b < 2 ) AND ( a > 1 )"},
      {{Row("QRY9", "AND", "a", "=", "1")}, "SELECT * from drives"},
      {{}, "SELECT * from "},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildMinerQuery(c.rows), c.sql);
}

TEST(DataMiner, QueryRowTextRoundTrip) {
  QueryRow row = Row("QRY1", "OR", "note (text)", "=", "'a,b'");
  // The value keeps its own comma when formatted, and parsing brings 'a,b' back whole; a line with
  // only three fields is rejected.
  EXPECT_EQ(FormatQueryRow(row), "QRY1,OR,drives,note (text),=,'a,b'");
  QueryRow back;
  ASSERT_TRUE(ParseQueryRow(FormatQueryRow(row), back));
  EXPECT_EQ(back.value, "'a,b'");
  EXPECT_EQ(back.field, "note (text)");
  EXPECT_FALSE(ParseQueryRow("QRY1,AND,drives", back));
}

TEST(DataMiner, OnlyOneSelectRuns) {
  struct Case {
    std::string sql;
    bool allowed;
  } cases[] = {
      {"SELECT * from drives", true},
      {"  SELECT * from drives;  ", true},
      {"SELECT * from drives WHERE note = 'a;b'", true},
      {"SELECT * from drives WHERE note = \"a;b\"", true},
      {"UPDATE drives SET sn = 'x'", false},
      {"select * from drives", false},
      {"SELECTED * from drives", false},
      {"", false},
      {"SELECT 1; DELETE FROM drives", false},
      {"SELECT 1;;", false},
      {"SELECT 1 /* ' */; DELETE FROM drives", false},
      {"SELECT 1 -- '\n; DELETE FROM drives", false},
      {"SELECT '\\''; DELETE FROM drives --'", false},
      {"SELECT 'a\\'; DELETE FROM drives; SELECT '", false},
      {"SELECT [a'] ; DELETE FROM drives; SELECT [']", false},
      {"SELECT 1 # '\n; DELETE FROM drives", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckMinerQuery(c.sql), c.allowed ? "" : "SELECT is the only SQL Query Command Allowed") << c.sql;
  }
}

TEST(DataMiner, ReportsAreEscaped) {
  std::vector<std::string> columns = {"sn", "model name", "1st"};
  std::vector<std::vector<std::string>> rows = {{"A1", "WD, \"Blue\"", "a<b & c>d"}, {"B2", "line\nbreak", ""}};
  // CSV quotes a field holding a comma, a quote or a newline, doubles inner quotes, leaves < & >
  // as they are, and ends every row with CRLF, the last one included.
  EXPECT_EQ(QueryReportCsv(columns, rows),
            "sn,model name,1st\r\n"
            "A1,\"WD, \"\"Blue\"\"\",a<b & c>d\r\n"
            "B2,\"line\nbreak\",\r\n");
  // XML numbers rows from 1 in QueryResult_n elements. Tag names get "_" for a space and a leading
  // "_" before a digit. Text has < & > escaped but keeps quotes, and a newline becomes "_".
  EXPECT_EQ(QueryReportXml(columns, rows),
            "<QueryResult_1>\n  <sn>A1</sn>\n  <model_name>WD, \"Blue\"</model_name>\n  <_1st>a&lt;b &amp; c&gt;d</_1st>\n"
            "</QueryResult_1>\n"
            "<QueryResult_2>\n  <sn>B2</sn>\n  <model_name>line_break</model_name>\n  <_1st></_1st>\n</QueryResult_2>\n");
}

class QueryFileTest : public TempFolderTest {};

TEST_F(QueryFileTest, SavedExactlyAndReadBack) {
  std::vector<QueryRow> rows = {Row("QRY1", "AND", "sn", "=", "'a,b'"), Row("QRY2", "OR", "note", "=", "\"x\"")};
  ASSERT_TRUE(SaveQueryFile("mine", rows));
  // The file starts with a CRLF, pads each key to a fixed width and numbers LINE_ keys from 00.
  // Double quotes in a value are saved as single quotes, so "x" is read back as 'x'.
  EXPECT_EQ(ReadFile("Database/mine.qry"),
            "\r\n[SQLQUERY]\r\nCOUNT             = 2\r\n"
            "LINE_00           = \"QRY1,AND,drives,sn,=,'a,b'\"\r\n"
            "LINE_01           = \"QRY2,OR,drives,note,=,'x'\"\r\n");
  std::vector<QueryRow> back;
  // Loading takes the name with ".qry", while saving adds it.
  ASSERT_TRUE(LoadQueryFile("mine.qry", back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].value, "'a,b'");
  EXPECT_EQ(back[1].value, "'x'");
  // A name that climbs out of the folder or names a subfolder is refused for both save and load.
  EXPECT_FALSE(SaveQueryFile("../escape", rows));
  EXPECT_FALSE(LoadQueryFile("sub/mine", back));
}

}  // namespace
