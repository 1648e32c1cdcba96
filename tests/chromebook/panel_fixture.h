// A server folder with an override folder, a Chromebook profile and a scripted console, for
// the panel's tests; slots are put in place and read back whole.
#pragma once

#include <gtest/gtest.h>

#include "chromebook/endpoint.h"
#include "chromebook/profile_values.h"
#include "chromebook/regenerate.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

class PanelTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    State().override_folder = "MERVO_override/";
    UpdateServerSettings([](ServerSettings& s) { s = ServerSettings(); });
    ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) { slots.fill(Slot()); });
    SetChromebookProfile(ChromebookProfile());
  }
  void TearDown() override {
    // Workers still running would speak to the console this test owns.
    for (int i = 0; i < kSlotCount; ++i) EXPECT_TRUE(WaitUntil([i] { return !RegenerationPending(i); }));
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  // A profile with the log folder "logs" and the given template names, made the one in force.
  void UseProfile(const std::string& extra_templates) {
    WriteFile("MERVO_override/PXE/Chromebooks.PXE",
              "[INTERFACE]\nDEFAULT_LOG_FOLDER = \"logs\"\nREPORT_FOLDER = \"reports\"\n[TEMPLATES]\n" +
                  extra_templates + "[PRE_ERASURE]\nREQUIRE_CONDITION_INPUT = 1\n");
    UpdateServerSettings([](ServerSettings& s) { s.chromebook.pxe_profile = "Chromebooks"; });
    LoadChromebookProfile();
  }

  static void Put(int index, const std::function<void(Slot&)>& fill) {
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      slots[static_cast<size_t>(index)] = Slot();
      slots[static_cast<size_t>(index)].in_use = 1;
      fill(slots[static_cast<size_t>(index)]);
    });
  }
  static Slot Get(int index) {
    Slot copy;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) { copy = slots[static_cast<size_t>(index)]; });
    return copy;
  }

  ScriptedConsole console_;
};
