// Client buffers read into statements, and what the server reads out of and fills into
// those statements.
#include <gtest/gtest.h>

#include "database/remote_buffer.h"
#include "database/remote_statement_text.h"

namespace {

// TABLECOUNT groups the SQL_n_TEST, SQL_n_UPDATE and SQL_n_NEW lines into tables[n] as lookup,
// update and insert, with the outer quotes stripped. TEMPLATE becomes the profile name.
TEST(RemoteBuffer, VersionTwoGroupsInOrder) {
  const std::string text =
      "[DATABASE]\r\nTEMPLATE = \"Bench\"\r\nVERSION = 2\r\nTABLECOUNT = 2\r\n"
      "SQL_0_TEST   = \"SELECT recid FROM `drives` WHERE `sn` = 'A1' ORDER BY recid DESC LIMIT 1\"\r\n"
      "SQL_0_UPDATE = \"UPDATE `drives` SET `sn` = 'A1' WHERE recid ='XXXXX_YYYYY_ZZZZZ'\"\r\n"
      "SQL_0_NEW    = \"INSERT INTO `drives` (`sn`) VALUES ('A1')\"\r\n"
      "SQL_1_TEST   = \"SELECT recid FROM `systems` LIMIT 1\"\r\n"
      "SQL_1_UPDATE = \"U1\"\r\nSQL_1_NEW    = \"N1\"\r\n";
  RemoteBuffer buffer = ParseRemoteBuffer(text);
  EXPECT_EQ(buffer.profile, "Bench");
  EXPECT_EQ(buffer.version, 2);
  ASSERT_EQ(buffer.tables.size(), 2u);
  EXPECT_EQ(buffer.tables[0].update, "UPDATE `drives` SET `sn` = 'A1' WHERE recid ='XXXXX_YYYYY_ZZZZZ'");
  EXPECT_EQ(buffer.tables[0].insert, "INSERT INTO `drives` (`sn`) VALUES ('A1')");
  EXPECT_EQ(buffer.tables[1].lookup, "SELECT recid FROM `systems` LIMIT 1");
  EXPECT_EQ(buffer.tables[1].insert, "N1");
}

TEST(RemoteBuffer, OlderSectionsWithTwoDigitKeys) {
  // Plain \n line ends are read as well as CRLF.
  std::string text = "[DATABASE]\nTEMPLATE = \"\"\nVERSION = 1\n[SYSTEM]\nCOUNT = 1\nQNEW0 = \"SN\"\nQUPDATE0 = \"SU recid =\"\n"
                     "[COMPONENT]\nCOUNT = 2\nQNEW0 = \"C0\"\nQNEW1 = \"C1\"\n[DEVICE]\nCOUNT = 11\n";
  // Indexes up to 10 must be read whole, so QSN10 goes to device 10 and is not taken for QSN1.
  for (int i = 0; i < 11; ++i) {
    text += "QSN" + std::to_string(i) + " = \"S" + std::to_string(i) + "\"\nQNEW" + std::to_string(i) + " = \"N" +
            std::to_string(i) + "\"\nQUPDATE" + std::to_string(i) + " = \"U" + std::to_string(i) + "\"\n";
  }
  RemoteBuffer buffer = ParseRemoteBuffer(text);
  EXPECT_EQ(buffer.version, 1);
  // The SYSTEM section keeps a single insert and update, apart from the component and device
  // lists.
  EXPECT_EQ(buffer.system_count, 1);
  EXPECT_EQ(buffer.system_insert, "SN");
  EXPECT_EQ(buffer.system_update, "SU recid =");
  EXPECT_EQ(buffer.components, (std::vector<std::string>{"C0", "C1"}));
  ASSERT_EQ(buffer.devices.size(), 11u);
  EXPECT_EQ(buffer.devices[1].serial, "S1");
  EXPECT_EQ(buffer.devices[10].serial, "S10");
  EXPECT_EQ(buffer.devices[10].insert, "N10");
  EXPECT_EQ(buffer.devices[10].update, "U10");
}

TEST(RemoteBuffer, CountsAreBounded) {
  // A count far beyond the limit is clamped to kMaxBufferItems, and Cut() reports the loss.
  RemoteBuffer huge = ParseRemoteBuffer("[DATABASE]\nVERSION = 2\nTABLECOUNT = 2000000000\n");
  EXPECT_TRUE(huge.Cut());
  EXPECT_EQ(huge.tables.size(), static_cast<size_t>(kMaxBufferItems));
  // A negative count gives no devices and is not treated as a cut.
  RemoteBuffer negative = ParseRemoteBuffer("[DATABASE]\nVERSION = 1\n[DEVICE]\nCOUNT = -5\n");
  EXPECT_TRUE(negative.devices.empty());
  EXPECT_FALSE(negative.Cut());
}

// The column count comes from the select list. The row number comes from LIMIT or TOP, in any case
// and with extra spaces. It defaults to 1 without either, is clamped to 1000 from above, and is
// raised from 0 to 1.
TEST(RemoteStatementText, LookupColumnsAndRowNumber) {
  struct Case {
    std::string sql;
    int columns, n;
  } cases[] = {
      {"SELECT recid FROM `d` WHERE `sn` = 'x' ORDER BY recid DESC LIMIT 1", 1, 1},
      {"SELECT recid,`result` FROM `d` WHERE `sn` = 'x' ORDER BY recid DESC LIMIT 2", 2, 2},
      {"SELECT TOP 2  recid,[result] FROM d WHERE [sn] = 'x'  ORDER BY recid DESC", 2, 2},
      {"  select top 3 recid from d", 1, 3},
      {"SELECT recid FROM d WHERE sn = 'a'", 1, 1},
      {"SELECT recid FROM d LIMIT 99999999999", 1, 1000},
      {"SELECT recid,a,b FROM d LIMIT 0", 3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupColumnCount(c.sql), c.columns) << c.sql;
    EXPECT_EQ(LookupRowNumber(c.sql), c.n) << c.sql;
  }
}

// The placeholder is replaced by the row id, and the id is quoted when the statement left it bare.
TEST(RemoteStatementText, PlaceholderReplacedAsText) {
  struct Case {
    std::string sql, filled;
  } cases[] = {
      {"UPDATE d SET a='1' WHERE recid ='XXXXX_YYYYY_ZZZZZ'", "UPDATE d SET a='1' WHERE recid ='12345678901234567890123'"},
      {"UPDATE d SET a='1' WHERE recid ='XXXXX_YYYYY_ZZZZZ' AND b = 2", "UPDATE d SET a='1' WHERE recid ='12345678901234567890123' AND b = 2"},
      {"UPDATE d SET a=1 WHERE recid = XXXXX_YYYYY_ZZZZZ", "UPDATE d SET a=1 WHERE recid = '12345678901234567890123'"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillRowIdPlaceholder(c.sql, "12345678901234567890123"), c.filled);
  // The id is appended in quotes after a trailing "recid ="; without that, no statement is
  // returned.
  EXPECT_EQ(CompleteSystemUpdate("UPDATE s SET a='b' WHERE recid =", "7"), "UPDATE s SET a='b' WHERE recid = '7'");
  EXPECT_FALSE(CompleteSystemUpdate("UPDATE s SET a='b'", "7"));
  // Only digits pass; quotes and the empty string do not.
  EXPECT_TRUE(IsPlainRowId("42"));
  EXPECT_FALSE(IsPlainRowId("4' OR '1'='1"));
  EXPECT_FALSE(IsPlainRowId(""));
}

TEST(RemoteStatementText, InsertValueHonoursQuotes) {
  const std::string insert =
      "INSERT INTO `drives` (`model`,`note`, `sn`,`size`) VALUES ('WD, Blue','it''s (ok)', 'WD-1\\'2', 500)";
  // Positions count from 0, and brackets and case in the requested name are ignored.
  EXPECT_EQ(InsertColumnPosition(insert, "sn"), 2u);
  EXPECT_EQ(InsertColumnPosition(insert, "[SN]"), 2u);
  EXPECT_FALSE(InsertColumnPosition(insert, "serial"));
  // Commas and parentheses inside quotes do not split values. Doubled quotes are undone, and so
  // are backslash escapes when the flag is true.
  EXPECT_EQ(InsertValueAt(insert, 0, true), "WD, Blue");
  EXPECT_EQ(InsertValueAt(insert, 1, true), "it's (ok)");
  EXPECT_EQ(InsertValueAt(insert, 2, true), "WD-1'2");
  EXPECT_EQ(InsertValueAt(insert, 3, true), "500");
  EXPECT_FALSE(InsertValueAt(insert, 4, true));
  // SQL Server: a backslash is an ordinary character.
  EXPECT_EQ(InsertValueAt("INSERT INTO d ([a],[b]) VALUES ('x\\','y')", 1, false), "y");
  // A function call counts as one value however many commas it contains.
  EXPECT_EQ(InsertValueAt("INSERT INTO d VALUES (CONCAT('a',CHAR(34),'b'), 'z')", 1, true), "z");
  // An unclosed quote yields no value.
  EXPECT_FALSE(InsertValueAt("INSERT INTO d (a) VALUES ('open", 0, true));
}

}  // namespace
