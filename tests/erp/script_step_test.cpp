// The Chromebook run's post-diagnostics step: the profile's script runs for the finished
// system only when the profile switches it on.
#include <gtest/gtest.h>

#include "chromebook/end_of_run.h"
#include "erp/register_erp.h"
#include "erp/script_erasure_method.h"
#include "erp/script_fixture.h"
#include "profiles/product_store.h"

namespace {

class PostDiagScriptTest : public ScriptTest {
 protected:
  // Puts the default EndOfRunSteps back so that the step RegisterScripts installed does not reach
  // later tests.
  void TearDown() override {
    ResetProductStore();
    ChromebookEndOfRunSteps() = EndOfRunSteps();
    ScriptTest::TearDown();
  }
};

TEST_F(PostDiagScriptTest, RunsTheProfileScriptWhenSwitchedOn) {
  // RegisterScripts is what fills `run_post_diag_script`; without it the step would be empty.
  RegisterScripts();
  ASSERT_TRUE(ChromebookEndOfRunSteps().run_post_diag_script);
  WriteScript("post.api", {"IF SYSTEM_SN# == 'SN123'", "SET ERASURE_METHOD PRIMARY, SYSTEM_MFG",
                           "SET ERASURE_METHOD FALLBACK, 'Zero'", "}"});
  // The step runs once switched off and once switched on. The heading's first and last positions
  // in the log are equal, so only the switched-on pass logged it.
  for (int on : {0, 1}) {
    UpdateProductSettings([on](ProductSettings& s) {
      s.use_system_post_diag_script = on;
      s.system_post_diag_script = "post";
    });
    ChromebookEndOfRunSteps().run_post_diag_script(sys_, "log.log");
  }
  std::string log = Log();
  EXPECT_NE(log.find("Running Post Diagnostics Script\npost\n"), std::string::npos);
  EXPECT_EQ(log.find("Running Post Diagnostics Script"), log.rfind("Running Post Diagnostics Script"));
  EXPECT_NE(log.find("ParseScript stage 0  post , 0 - Release Mutex / complete\n"), std::string::npos);
  // The IF matches the fixture serial SN123, so PRIMARY takes SYSTEM_MFG, which is the
  // manufacturer string set in the fixture's SetUp.
  EXPECT_EQ(GetScriptErasureMethods().primary, "Google");
  EXPECT_EQ(GetScriptErasureMethods().fallback, "Zero");
}

}  // namespace
