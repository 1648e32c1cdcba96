// The manual-test URL: its keys, the hidden tests for Chromebooks and Macs, and values that
// can neither change its shape nor do anything inside the echo that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chromebook/script_test_support.h"
#include "chromebook/scripts.h"

namespace {

// Every manual test is on and sysinfo is off by default; a case switches single tests off by
// setting them to 0.
struct Tests {
  int keyboard = 1, mic = 1, speaker = 1, webcam = 1, display = 1, cosmetics = 1, sysinfo = 0;
};

// test_component is set to 1 so that the hidden keys depend only on the per-test flags, the
// chassis or Mac model, and the user fields. The first user_fields names are taken in order, at
// most three, and the third is a prompt-style name used to check encoding.
RunContext UrlContext(const Tests& t, int user_fields, bool mac) {
  RunContext ctx = TestContext();
  ChromebookSettings& s = ctx.settings;
  s.test_component = 1;
  s.test_keyboard = t.keyboard;
  s.test_mic = t.mic;
  s.test_speaker = t.speaker;
  s.test_webcam = t.webcam;
  s.test_display = t.display;
  s.test_cosmetics = t.cosmetics;
  s.test_sysinfo = t.sysinfo;
  ctx.mac_mode = mac;
  ctx.profile.system_condition_file = "Standard.scnd";
  const char* names[] = {"Job", "PO", "<PROMPT1:Customer>"};
  for (int i = 0; i < user_fields; ++i) ctx.profile.user_fields.push_back({names[i], names[i]});
  return ctx;
}

// The serial, maker and sku are fixed, so the URL cases differ only by chassis and model.
Slot UrlSlot(const std::string& chassis, const std::string& model) {
  Slot slot = NewRunSlot();
  slot.record.chassis_type = chassis;
  slot.record.serial_number = "NXABC123";
  slot.record.manufacturer = "Acer";
  slot.record.model = model;
  slot.record.sku = "sku1";
  return slot;
}

// The URL after its fixed keys.
std::string Tail(const std::string& url) {
  // PROFILE is the last fixed key, so the tail holds only the USER and HIDE parts that the cases
  // compare.
  const std::string profile = "&PROFILE=Standard.scnd";
  return url.substr(url.find(profile) + profile.size());
}

// With no user fields, SYSINFO and USER are hidden. The space in the model becomes %20.
TEST(ChromebookManualTestUrl, KeysInOrderWithEncodedValues) {
  Slot slot = UrlSlot("Chromebook", "Chromebook 514");
  slot.record.asset_id = "A-7";
  EXPECT_EQ(ManualTestUrl(slot, UrlContext({}, 0, false)),
            "https://tests.example.net/software/cbtest?CID=ACME01&CHASSIS=Chromebook&SN=NXABC123"
            "&MFG=Acer&MODEL=Chromebook%20514&SKU=sku1&ASSETID=A-7&PROFILE=Standard.scnd"
            "&HIDE=SYSINFO,USER");
}

TEST(ChromebookManualTestUrl, HiddenTestsAndEmptyUserFields) {
  struct Case {
    const char* name;
    bool mac;
    std::string chassis, model;
    Tests tests;
    int user_fields;
    std::string tail;
  };
  Tests no_keyboard;
  no_keyboard.keyboard = 0;
  Tests no_display_no_grade;
  no_display_no_grade.display = 0;
  no_display_no_grade.cosmetics = 0;
  Tests sysinfo;
  sysinfo.sysinfo = 1;
  // These rows show that a Chromebox hides the input tests and display, that a Chromebase hides
  // only the keyboard, and that GRADE joins HIDE when cosmetics is off. On a Mac, an iMac keeps
  // display, a Mac mini hides it too, and a MacBook keeps both keyboard and display.
  const Case cases[] = {
      {"chromebook, all on", false, "Chromebook", "C", {}, 0, "&HIDE=SYSINFO,USER"},
      {"keyboard off", false, "Chromebook", "C", no_keyboard, 0, "&HIDE=KB,SYSINFO,USER"},
      {"display and grade off", false, "Chromebook", "C", no_display_no_grade, 0, "&HIDE=DISPLAY,GRADE,SYSINFO,USER"},
      {"chromebox", false, "Chromebox", "C", sysinfo, 2, "&USER=Job,PO&HIDE=KB,MIC,SPK,WEBCAM,DISPLAY"},
      {"chromebase", false, "Chromebase", "Chromebase 22CV241 & 22CB25S", sysinfo, 0, "&HIDE=KB,USER"},
      {"more than six", false, "Chromebook", "C", {}, 1, "&USER=Job"},
      {"user field names encoded", false, "Chromebox", "C", {}, 3,
       "&USER=Job,PO,%3CPROMPT1%3ACustomer%3E&HIDE=KB,MIC,SPK,WEBCAM,DISPLAY,SYSINFO"},
      {"imac", true, "Chromebook", "iMac20,1", {}, 0, "&HIDE=KB,MIC,SPK,WEBCAM,SYSINFO,USER"},
      {"mac mini", true, "Chromebook", "Macmini9,1", {}, 0, "&HIDE=KB,MIC,SPK,WEBCAM,DISPLAY,SYSINFO,USER"},
      {"macbook", true, "Chromebook", "MacBookPro18,1", sysinfo, 1, "&USER=Job&HIDE=MIC,SPK,WEBCAM"},
      {"macbook, display off", true, "Chromebook", "MacBookPro18,1", no_display_no_grade, 0,
       "&HIDE=MIC,SPK,WEBCAM,DISPLAY,GRADE,SYSINFO,USER"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tail(ManualTestUrl(UrlSlot(c.chassis, c.model), UrlContext(c.tests, c.user_fields, c.mac))),
              c.tail)
        << c.name;
  }
  // Filled user fields leave USER. With "J-1" set, only PO and the prompt field are listed; with
  // all three filled the tail is empty.
  Slot filled = UrlSlot("Chromebook", "C");
  filled.record.user_field_values = {"J-1", "", ""};
  EXPECT_EQ(Tail(ManualTestUrl(filled, UrlContext({}, 3, false))), "&USER=PO,%3CPROMPT1%3ACustomer%3E");
  filled.record.user_field_values = {"J-1", "P", "C"};
  EXPECT_EQ(Tail(ManualTestUrl(filled, UrlContext({}, 3, false))), "");
}

TEST(ChromebookManualTestUrl, DeviceValuesCannotSplitTheQuery) {
  Slot slot = UrlSlot("Chromebase", "Chromebase 22CV241 & 22CB25S");
  // A serial full of shell and URL characters is fully percent-encoded, so the nine keys keep
  // exactly eight '&' separators.
  slot.record.serial_number = "SN\"$(id)`x`#?";
  std::string url = ManualTestUrl(slot, UrlContext({}, 0, false));
  EXPECT_NE(url.find("&SN=SN%22%24%28id%29%60x%60%23%3F&"), std::string::npos) << url;
  EXPECT_NE(url.find("&MODEL=Chromebase%2022CV241%20%26%2022CB25S&"), std::string::npos) << url;
  EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 8) << url;
  // No double quote, dollar sign, backtick, hash or space is left, so nothing can end or expand
  // the double-quoted echo argument.
  EXPECT_EQ(url.find_first_of("\"$`# "), std::string::npos);

  // Run as a script piece, the echo raises no errors and hands curl exactly the URL plus the
  // newline that echo adds.
  PieceRun run = RunPiece("echo \"" + url + "\" | curl -s x -d@-\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.posts, url + "\n");
}

}  // namespace
