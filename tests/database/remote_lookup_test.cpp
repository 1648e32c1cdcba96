// Which row a client's look-up keeps, and how a table without a row id shows.
#include <gtest/gtest.h>

#include "database/remote_query_steps.h"

namespace {

// A connection that answers every statement with one prepared result.
class AnsweringConnection : public DbConnection {
 public:
  // Holds the answer by value and each Run hands out a copy, so trimming rows for one call never
  // changes what the next call sees.
  explicit AnsweringConnection(DbResult answer) : answer_(std::move(answer)) {}
  DbResult Run(const SqlStatement&, size_t max_rows) override {
    DbResult result = answer_;
    // A max_rows of 0 means no cap. Otherwise rows past the cap are dropped, so a two-row answer
    // under a cap of 1 comes back with only its first row.
    if (max_rows != 0 && result.rows.size() > max_rows) result.rows.resize(max_rows);
    return result;
  }
  std::vector<std::string> Tables() override { return {}; }
  std::vector<DbColumnInfo> Columns(const std::string&) override { return {}; }

 private:
  DbResult answer_;
};

TEST(RemoteLookup, KeepsRowN) {
  // Each case gives the connection's answer, the row n to keep, and the expected row id, second
  // value and no_recid flag. Rows arrive newest first, so n = 2 keeps "4 PARTIAL" and n = 1 keeps
  // "9 PASSED". A one-row answer asked for row 2 gives empty fields. Either dialect's
  // unknown-recid error sets no_recid, while a plain syntax error does not.
  struct Case {
    DbResult answer;
    int n;
    std::string row_id, second;
    bool no_recid;
  } cases[] = {
      {{DbStatus::kOk, 0, "", {{"9", "PASSED"}, {"4", "PARTIAL"}}}, 2, "4", "PARTIAL", false},
      {{DbStatus::kOk, 0, "", {{"9", "PASSED"}, {"4", "PARTIAL"}}}, 1, "9", "PASSED", false},
      {{DbStatus::kOk, 0, "", {{"9"}}}, 2, "", "", false},
      {{DbStatus::kQueryError, 1054, "Unknown column 'recid' in 'field list'", {}}, 1, "", "", true},
      {{DbStatus::kQueryError, 207, "[Microsoft][ODBC] Invalid column name 'recid'.", {}}, 1, "", "", true},
      {{DbStatus::kQueryError, 1064, "You have an error in your SQL syntax", {}}, 1, "", "", false},
  };
  for (const Case& c : cases) {
    AnsweringConnection db(c.answer);
    LookupAnswer answer = RunLookup(db, SqlStatement{"SELECT recid,result FROM d LIMIT 2", {}}, c.n);
    EXPECT_EQ(answer.row_id, c.row_id);
    EXPECT_EQ(answer.second, c.second);
    EXPECT_EQ(answer.no_recid, c.no_recid);
  }
}

TEST(RemoteLookup, ConnectionFailureOutweighsQueryError) {
  // The result is the same whichever order the pair comes in: 1 ranks over 2, 2 ranks over 0, and
  // two zeros stay 0.
  EXPECT_EQ(WorseStatus(0, 2), 2);
  EXPECT_EQ(WorseStatus(2, 1), 1);
  EXPECT_EQ(WorseStatus(1, 2), 1);
  EXPECT_EQ(WorseStatus(0, 0), 0);
}

}  // namespace
