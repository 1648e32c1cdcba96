// What a slot shows in Chromebook mode, from a copy of the run of its address.
#include <gtest/gtest.h>

#include "monitor/chromebook_slot.h"

namespace {

ChromebookSession RunOf(const std::string& chassis) {
  ChromebookSession s;
  s.address = "10.0.0.5";
  s.in_use = true;
  s.vendor = "Acme";
  s.model = "Spinbook 14 Convertible Edition";  // 31 characters
  s.serial = "5CD1234XYZ";
  s.asset_id = "A-7";
  s.status = "Collecting Data (VPD)";
  s.chassis_type = chassis;
  return s;
}

// Only the tablet and convertible types get pictures of their own; every other type, the empty one
// included, shows CHROMEBOOK_DARK, and the progress is the run's status in each case.
TEST(ChromebookSlot, PictureByDeviceType) {
  struct Case {
    const char* chassis;
    const char* image;
  } cases[] = {
      {"Chromebook", "CHROMEBOOK_DARK"},
      {"Chromebook Tablet", "CHROMEBOOK_TABLET_DARK"},
      {"Chromebook Convertible", "CHROMEBOOK_CONVERTIBLE_DARK"},
      {"Chromebox", "CHROMEBOOK_DARK"},
      {"Chromebase", "CHROMEBOOK_DARK"},
      {"", "CHROMEBOOK_DARK"},
  };
  for (const Case& c : cases) {
    ChromebookSlotShown shown = ShowChromebookSlot(10420, 10426, RunOf(c.chassis), "10.0.0.5", "bench-5");
    EXPECT_EQ(shown.image, c.image) << c.chassis;
    EXPECT_EQ(shown.progress, "Collecting Data (VPD)") << c.chassis;
  }
}

// Without a run the slot shows NO_CONNECTION, an empty first line, the slot's IP on the second
// line, and no progress.
TEST(ChromebookSlot, NoRunShowsNoConnection) {
  ChromebookSlotShown shown = ShowChromebookSlot(10420, 10426, std::nullopt, "10.0.0.5", "bench-5");
  EXPECT_EQ(shown.image, "NO_CONNECTION");
  EXPECT_EQ(shown.lines.line1, "");
  EXPECT_EQ(shown.lines.line2, "10.0.0.5");
  EXPECT_EQ(shown.progress, "");
}

TEST(ChromebookSlot, LinesAsDrawn) {
  struct Case {
    int line1, line2;
    const char* want1;
    const char* want2;
  } cases[] = {
      {10420, 10426, "Spinbook 14 Conve...", "10.0.0.5"},
      {10421, 10424, "5CD1234XYZ", "5CD1234XYZ"},
      {10422, 10425, "", "A-7"},  // three characters are drawn on line 2 only
      {10685, 10684, "", "10.0.0.5"},  // a run has no MAC: line 2 falls back to the IP
      {10610, 10609, "Collecting Data (...", "Collecting Data (VPD)"},
      {10420, 10427, "Spinbook 14 Conve...", "bench-5"},
      {10421, 10423, "5CD1234XYZ", "Spinbook 14 Convertible Edition"},
  };
  for (const Case& c : cases) {
    SlotLines lines = ShowChromebookSlot(c.line1, c.line2, RunOf("Chromebook"), "10.0.0.5", "bench-5").lines;
    EXPECT_EQ(lines.line1, c.want1) << c.line1;
    EXPECT_EQ(lines.line2, c.want2) << c.line2;
  }
}

}  // namespace
