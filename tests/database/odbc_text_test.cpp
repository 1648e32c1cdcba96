/*
 * Checks the conversion from UTF-8 to ODBC wide text and back, and the quoting of values in the
 * local-file connect string.
 */
#include <gtest/gtest.h>

#include "database/odbc_connect_string.h"
#include "database/odbc_text.h"

namespace {

TEST(OdbcText, Utf8RoundTripsThroughWideTextAndBadBytesBecomeReplacements) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"Grüße – 日本", "Grüße – 日本"},
      {"🙂 outside the basic plane", "🙂 outside the basic plane"},
      {"cut \xE6\x97", "cut \xEF\xBF\xBD"},
      {"lone \x80 byte", "lone \xEF\xBF\xBD byte"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    OdbcText wide = ToOdbcText(in);
    // Each malformed sequence comes back as replacement marks: one mark for the cut or the
    // surrogate sequence, and one per byte of the overlong pair.
    EXPECT_EQ(FromOdbcText(wide.data(), wide.size()), out) << in;
  }
  // A character outside the basic plane takes two wide units.
  EXPECT_EQ(ToOdbcText("🙂").size(), 2u);
}

TEST(OdbcLocalFileConnectString, EveryValueIsBracedWithClosingBracesDoubled) {
  DatabaseProfile profile;
  profile.server = "host;a";
  profile.database = "C:\\data\\x}.mdf";
  profile.user = "sa";
  profile.password = "p;w}d={x}";
  // Every value is wrapped in braces and each '}' inside it is doubled, so ';' and '=' stay part
  // of the value.
  EXPECT_EQ(OdbcLocalFileConnectString(profile),
            "Driver={SQL Server};SERVER={host;a};DATABASE={C:\\data\\x}}.mdf};AttachDbFilename={C:\\data\\x}}.mdf};"
            "UID={sa}; PWD={p;w}}d={x}}};");
  // With Windows credentials, UID and PWD give way to a trusted connection.
  profile.windows_credentials = 1;
  EXPECT_EQ(OdbcLocalFileConnectString(profile),
            "Driver={SQL Server};SERVER={host;a};DATABASE={C:\\data\\x}}.mdf};AttachDbFilename={C:\\data\\x}}.mdf};"
            "Trusted_Connection = Yes;");
}

}  // namespace
