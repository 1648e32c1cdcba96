// A fresh server folder with an override folder beside it, fresh server settings and a
// client profile store in its start-up state.
#pragma once

#include <string>

#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "support/temp_folder.h"

class ProfileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("MERVO_override/OVERRIDE_TARGET", "");
    WriteFile("MERVO_override/PXE/.keep", "");
    State().server_folder = folder_;
    State().override_folder = folder_ + "/MERVO_override\\";
    UpdateServerSettings([](ServerSettings& st) { st = ServerSettings(); });
    ResetProductStore();
  }

  void TearDown() override {
    ResetProductStore();
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  // Makes `name` (".pxe" file of the override folder) the active profile.
  std::string UseProfile(const std::string& name) {
    std::string path = State().override_folder + "PXE\\" + name;
    SetActiveProfilePath(path);
    return path;
  }

  static std::string Golden(const std::string& name) {
    std::string bytes;
    fs::ReadFile(std::string(HB_SOURCE_DIR) + "/tests/profiles/golden/" + name, bytes);
    return bytes;
  }
};
