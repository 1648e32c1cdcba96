// The console's device-log action: the same name the writer used, or the "not found" box.
#include "reports/device_log_lookup.h"

#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Serials that pass are kept as given, even with slashes. The rejected ones (a six-character one,
// the two "AB…XYZ" forms and the empty one) become "SN_" followed by the slot passed as the second
// argument.
TEST(DeviceLogLookupTest, WeakSerialsAreReplacedBySlotIdentifier) {
  struct Case {
    const char* serial;
    const char* expected;
  } cases[] = {{"SN77331", "SN77331"}, {"SN7733", "SN_12"},       {"AB0123XYZ", "SN_12"},
               {"AB1234XYZ", "SN_12"}, {"", "SN_12"},             {"ABC/DEF/G", "ABC/DEF/G"}};
  for (const Case& c : cases) EXPECT_EQ(DeviceFileSerial(c.serial, "12"), c.expected) << c.serial;
  // Folder and file are joined with a backslash, and each '/' in the serial becomes '_'.
  EXPECT_EQ(DeviceLogPath("logs\\2025\\March", "ABC/DEF/G"), "logs\\2025\\March\\ABC_DEF_G.log");
}

class ShowDeviceLogTest : public TempFolderTest {};

TEST_F(ShowDeviceLogTest, OpensExistingLogOrSaysItIsNotThere) {
  ScriptedConsole console;
  WriteFile("logs/2025/March/SN7733101.log", "log\r\n");
  WriteFile("logs/2025/March/SN0000000.log", "");
  // The lowercase "march" still finds the "March" folder on disk, and the console opens the
  // on-disk path with forward slashes.
  EXPECT_TRUE(ShowDeviceLog("logs\\2025\\march", "SN7733101"));
  ASSERT_EQ(console.Documents().size(), 1u);
  EXPECT_EQ(console.Documents()[0], "logs/2025/March/SN7733101.log");

  // An existing but empty log counts as not found, just like a missing one, and each failure shows
  // one box.
  EXPECT_FALSE(ShowDeviceLog("logs\\2025\\March", "SN0000000"));
  EXPECT_FALSE(ShowDeviceLog("logs\\2025\\March", "SN9999999"));
  ASSERT_EQ(console.Boxes().size(), 2u);
  EXPECT_EQ(console.Boxes()[0].title, kDeviceLogNotFoundTitle);
  EXPECT_EQ(console.Boxes()[0].text, kDeviceLogNotFoundText);
}

}  // namespace
