// Script_GetUserFields: prompt fields take the value they hold or ask the operator, template
// fields are expanded, and an operator who never answers leaves the fields as they were.
#include <gtest/gtest.h>

#include "erp/script_fixture.h"

namespace {

class UserFieldsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Three fields: a prompt field labelled "Job Number", a <SYSSN> template that expands to the
    // serial, and a plain field holding "x".
    sys_.user_fields = {{"<PROMPT1:Job Number>", "", 16}, {"<SYSSN>", "", 16}, {"Other", "x", 16}};
  }
  std::vector<std::string> Values() const {
    std::vector<std::string> values;
    for (const UserField& f : sys_.user_fields) values.push_back(f.value);
    return values;
  }
};

// The held value J7 is kept and no window opens. <SYSSN> becomes SN123, and the plain field ends
// up empty even though it held "x".
TEST_F(UserFieldsTest, AValueHeldIsKeptWithoutAsking) {
  sys_.user_fields[0].value = "J7";
  EXPECT_EQ(Script_GetUserFields(device_), 2);
  EXPECT_EQ(Values(), (std::vector<std::string>{"J7", "SN123", ""}));
  EXPECT_TRUE(console_.AskedWindows().empty());
  EXPECT_NE(Log().find("\nneedprompts = 0\n"), std::string::npos);
}

// The blank first answer is logged as cancelled and asked again, so two windows open; the second
// answer, J9, is stored in field 0.
TEST_F(UserFieldsTest, AMissingValueIsAskedUntilGiven) {
  console_.Fill("");
  console_.Fill("J9");
  EXPECT_EQ(Script_GetUserFields(device_), 3);
  EXPECT_EQ(Values(), (std::vector<std::string>{"J9", "SN123", ""}));
  std::vector<PromptConsole::Asked> asked = console_.AskedWindows();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].description,
            "Enter the following values below. Pressing Cancel or leaving an answer blank will abort the erasure.");
  ASSERT_EQ(asked[0].fields.size(), 1u);
  EXPECT_EQ(asked[0].fields[0].label, "Job Number");
  EXPECT_NE(Log().find("Prompt cancelled or left blank: 1\n\n"), std::string::npos);
  EXPECT_NE(Log().find("Set DeviceUserField[0] (<PROMPT1:Job Number>) to J9\n"), std::string::npos);
}

// Ten cancels exhaust the prompts. GET_USERFIELDS on LINE_00 ends the script, so the ASSIGN never
// runs, <SYSSN> is not expanded either, and all three fields keep their starting values.
TEST_F(UserFieldsTest, NoAnswerChangesNothingAndEndsTheScript) {
  for (int i = 0; i < 10; ++i) console_.Cancel();
  ScriptOutcome outcome = Run({"VARIABLE GET_USERFIELDS", "VARIABLE ASSIGN Other, 'not reached'"});
  EXPECT_EQ(outcome.errors,
            std::vector<std::string>{"t.api: LINE_00: the operator gave no answer to the user-field prompts"});
  EXPECT_EQ(Values(), (std::vector<std::string>{"", "", "x"}));
}

}  // namespace
