// Script lines built from their command, subcommand, variable and value and split back; what
// is no whole line; the name list under its headings.
#include "console/script_line_builder.h"

#include <gtest/gtest.h>

#include "erp/script_values.h"

namespace {

// DraftOfLine must split each built line back into the same four parts. The order differs by form:
// GET_VALUE puts the value before the variable, ASSIGN puts the variable first, and IF puts the
// comparison between them. A comma inside quotes, as in 'a, b', does not split.
TEST(ScriptLineBuilder, BuildsEachFormAndSplitsItBack) {
  const std::vector<std::pair<ScriptLineDraft, std::string>> cases = {
      {{"VARIABLE", "CREATE", "TOKEN", ""}, "VARIABLE CREATE TOKEN"},
      {{"VARIABLE", "ASSIGN", "TOKEN", "'a, b'"}, "VARIABLE ASSIGN TOKEN, 'a, b'"},
      {{"HTTP_POST", "GET_VALUE", "NAME", "'last, first'"}, "HTTP_POST GET_VALUE 'last, first', NAME"},
      {{"VARIABLE", "GET_USERFIELDS", "", ""}, "VARIABLE GET_USERFIELDS"},
      {{"HTTP_POST", "SET_URL", "", "'https://erp.example/api'"}, "HTTP_POST SET_URL 'https://erp.example/api'"},
      {{"HTTP_POST", "GET_VALUE", "STATUS", "'status'"}, "HTTP_POST GET_VALUE 'status', STATUS"},
      {{"DATABASE", "GET_VALUE", "ASSET", "'asset_id'"}, "DATABASE GET_VALUE 'asset_id', ASSET"},
      {{"MESSAGE", "ADD_COMBO_FIELD", "Grade", "A, B, C"}, "MESSAGE ADD_COMBO_FIELD Grade, A, B, C"},
      {{"MESSAGE", "GET_FIELD_RESULT", "GRADE", "Grade"}, "MESSAGE GET_FIELD_RESULT Grade, GRADE"},
      {{"SET", "ERASURE_METHOD", "PRIMARY", "METHOD"}, "SET ERASURE_METHOD PRIMARY, METHOD"},
      {{"EXECUTE", "EXIT_SCRIPT", "", ""}, "EXECUTE EXIT_SCRIPT"},
      {{"IF", "==", "SYSTEM_MFG", "'Acme Corp'"}, "IF SYSTEM_MFG == 'Acme Corp'"},
      {{"IF", "!=", "SYSTEM_SN#", "''"}, "IF SYSTEM_SN# != ''"},
      {{"BLANK_LINE", "", "", ""}, "BLANK_LINE"},
      {{"}", "", "", ""}, "}"},
  };
  for (const auto& [draft, line] : cases) {
    std::string error;
    // error is streamed only when the build fails.
    EXPECT_EQ(BuildScriptLine(draft, error), line) << error;
    const ScriptLineDraft back = DraftOfLine(line);
    EXPECT_EQ(back.command, draft.command) << line;
    EXPECT_EQ(back.subcommand, draft.subcommand) << line;
    EXPECT_EQ(back.variable, draft.variable) << line;
    EXPECT_EQ(back.value, draft.value) << line;
  }
}

TEST(ScriptLineBuilder, RefusesWhatIsNoWholeLine) {
  // Each refusal returns an empty line and sets error. A subcommand that does not belong to the
  // command, like SET_URL under DATABASE, counts as none chosen. A blank value counts as missing,
  // and 2048 characters is one over the limit.
  const std::vector<std::pair<ScriptLineDraft, std::string>> cases = {
      {{"", "", "", ""}, "Choose a command."},
      {{"VARIABLE", "", "X", ""}, "Choose a subcommand of VARIABLE."},
      {{"IF", "", "X", "'a'"}, "Choose a comparison of IF."},
      {{"DATABASE", "SET_URL", "", "'x'"}, "Choose a subcommand of DATABASE."},
      {{"VARIABLE", "ASSIGN", "", "'a'"}, "The line needs a variable."},
      {{"VARIABLE", "ASSIGN", "X", " "}, "The line needs a value."},
      {{"VARIABLE", "ASSIGN", "A,B", "'a'"}, "A variable cannot hold a comma here: the comma ends it."},
      {{"HTTP_POST", "GET_VALUE", "X", "a,b"}, "A value cannot hold a comma here: the comma ends it."},
      {{"HTTP_POST", "SET_URL", "", "'a\"b'"}, "A value cannot hold a double quote (\") or a line break."},
      {{"IF", "==", "TWO WORDS", "'a'"}, "The left side of IF is one name without blanks."},
      {{"VARIABLE", "ASSIGN", kVariablesHeading, "'a'"}, "A heading is no name: choose a variable under it."},
      {{"HTTP_POST", "SET_URL", "", std::string(2048, 'u')}, "A value may be up to 2,047 characters."},
      {{"HTTP_POST", "SET_URL", "", "'open"}, "A quoted value needs its closing quote (')."},
      {{"VARIABLE", "BODY_ADD_VALUE", "X", "'a'"}, "Choose a subcommand of VARIABLE."},
  };
  for (const auto& [draft, expected] : cases) {
    std::string error;
    EXPECT_EQ(BuildScriptLine(draft, error), "") << expected;
    EXPECT_EQ(error, expected);
  }
}

TEST(ScriptLineBuilder, NamesAreGroupedUnderTheirHeadings) {
  // ScriptPredefinedNames ends at nullptr, so its length is counted here. The list is the defines
  // heading plus `defines` names, then the variables heading, TOKEN and BODY (each once, in
  // first-creation order, with ASSIGN adding nothing), then the user fields heading and "Job
  // Number". That makes 1 + defines + 5 = defines + 6 entries.
  const std::vector<std::string> list =
      ScriptNameList({"VARIABLE CREATE TOKEN", "VARIABLE ASSIGN TOKEN, 'x'", "VARIABLE CREATE BODY",
                      "VARIABLE CREATE TOKEN"},
                     {"Job Number"});
  size_t defines = 0;
  while (ScriptPredefinedNames()[defines] != nullptr) ++defines;
  ASSERT_EQ(list.size(), defines + 6);
  EXPECT_EQ(list[0], kDefinesHeading);
  EXPECT_EQ(list[1], "SYSTEM_MFG");
  EXPECT_EQ(list[defines], "USER_VALUE");
  EXPECT_EQ(std::vector<std::string>(list.begin() + static_cast<long>(defines) + 1, list.end()),
            (std::vector<std::string>{kVariablesHeading, "TOKEN", "BODY", kUserFieldsHeading, "Job Number"}));
  // ScriptKindOf picks the database kind by the .cfg ending; a name without it is the HTTP kind.
  EXPECT_EQ(EditorCommands(ScriptKind::kDatabase)[1], "DATABASE");
  EXPECT_EQ(EditorCommands(ScriptKind::kHttp).back(), "}");
  EXPECT_EQ(EditorSubcommands("DATABASE"), std::vector<std::string>{"GET_VALUE"});
  EXPECT_EQ(EditorSubcommands("IF"), (std::vector<std::string>{"==", "!="}));
  EXPECT_TRUE(EditorSubcommands("}").empty());
  EXPECT_EQ(ScriptKindOf("stock.cfg"), ScriptKind::kDatabase);
  EXPECT_EQ(ScriptKindOf("stock"), ScriptKind::kHttp);
}

}  // namespace
