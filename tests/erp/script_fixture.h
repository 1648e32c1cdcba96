// A scratch server folder with a test console, a device (maker Google, serial SN123, one
// user field "Result") and helpers that write and run scripts.
#pragma once

#include <string>
#include <vector>

#include "erp/prompt_console.h"
#include "erp/script_engine.h"
#include "erp/script_file.h"
#include "erp/script_send.h"
#include "foundation/log.h"
#include "platform/state.h"
#include "reports/report_records.h"
#include "support/temp_folder.h"

class ScriptTest : public TempFolderTest {
 protected:
  // Resets process-wide state before each test: the platform state's override folder is emptied
  // and the log's first-write mark is reset, then the device in slot 3 is pointed at `sys_`, whose
  // serial SN123 is what the scripts' SYSTEM_SN# reads.
  void SetUp() override {
    TempFolderTest::SetUp();
    State().override_folder.clear();
    ResetLogFirstWrite();
    sys_.manufacturer = "Google";
    sys_.serial_number = "SN123";
    // `Result()` reads user field 0, so this field must stay first; subclasses that replace
    // `user_fields` change what `Result()` returns.
    sys_.user_fields.push_back({"Result", "", 16});
    device_.slot = 3;
    device_.system = &sys_;
  }
  void TearDown() override {
    // Clears the script transport so that one a test installed does not carry over into the next
    // test.
    SetScriptTransport(nullptr);
    TempFolderTest::TearDown();
  }

  void WriteScript(const std::string& name, const std::vector<std::string>& lines) {
    ScriptFile file;
    file.lines = lines;
    WriteFile("scripts/" + name, FormatScriptFile(file));
  }
  // Every run writes scripts/t.api and runs it under the name "t", which is why expected errors
  // begin "t.api: LINE_nn".
  ScriptOutcome Run(const std::vector<std::string>& lines, const ScriptLimits& limits = {}) {
    WriteScript("t.api", lines);
    return ParseScript("t", device_, limits);
  }
  std::string Result() const { return sys_.user_fields[0].value; }
  std::string Log() { return ReadFile("HBserver.log"); }

  PromptConsole console_;
  report_system_struct sys_;
  ScriptDevice device_;
};
