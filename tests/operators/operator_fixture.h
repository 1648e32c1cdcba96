// A fresh server folder with an override folder beside it, and the account store emptied.
#pragma once

#include <string>

#include "operators/operators.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/profile_hooks.h"
#include "support/temp_folder.h"

// The bytes of a file of tests/operators/golden.
inline std::string Golden(const std::string& name) {
  std::string bytes;
  fs::ReadFile(std::string(HB_SOURCE_DIR) + "/tests/operators/golden/" + name, bytes);
  return bytes;
}

class OperatorTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("MERVO_override/OVERRIDE_TARGET", "");
    State().server_folder = folder_;
    State().override_folder = folder_ + "/MERVO_override\\";
    LogOutOperator();
  }

  void TearDown() override {
    LogOutOperator();
    // A test that registered the operators leaves no hook into the store behind.
    GetProfileHooks().operator_name = ProfileHooks().operator_name;
    State().override_folder.clear();
    State().server_folder.clear();
    TempFolderTest::TearDown();
  }

  static constexpr const char* kAccountFile = "MERVO_override/config/login.pass";
};
