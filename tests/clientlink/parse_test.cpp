// The pure reading and building of command data, reply texts and the status line.
#include <gtest/gtest.h>

#include <cstring>

#include "clientlink/command_texts.h"
#include "clientlink/commands.h"
#include "clientlink/intake_parse.h"
#include "clientlink/status_line.h"
#include "support/bitmap_header.h"
#include "support/scripted_console.h"
#include "support/wait_until.h"

namespace {

using namespace std::string_literals;

// The accepted range is 1 to 16777215, with a leading space allowed. Zero, negatives, larger
// values, non-numbers and overflowing digits give no size.
TEST(BufferSize, AcceptsOneToLargestPayload) {
  struct Case {
    const char* text;
    int64_t size;  // 0: refused
  } cases[] = {{"100", 100},       {"1", 1},         {"16777215", 16777215}, {"16777216", 0}, {"0", 0},
               {"-5", 0},          {"4294967290", 0}, {"", 0},                {"abc", 0},      {" 42", 42},
               {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    std::optional<int64_t> size = ParseBufferSize(c.text);
    EXPECT_EQ(size.value_or(0), c.size) << c.text;
  }
}

// The last slash or backslash splits folder from file, and an " :::xN" suffix gives the copies.
// Without a separator the whole text is the folder. A bare ":::" gives 0 copies.
TEST(LabelRequest, SplitsFolderFileAndCopies) {
  struct Case {
    const char* data;
    const char* folder;
    const char* file;
    int copies;
  } cases[] = {
      {"Labels\\Drive\\drive.lbl :::x3", "Labels\\Drive", "drive.lbl", 3},
      {"Labels/system.lbl", "Labels", "system.lbl", 0},
      {"nofolder", "nofolder", "", 0},
      {"Labels\\a.lbl :::", "Labels", "a.lbl", 0},
  };
  for (const Case& c : cases) {
    LabelRequest r = ParseLabelRequest(c.data);
    EXPECT_EQ(r.folder, c.folder) << c.data;
    EXPECT_EQ(r.file, c.file) << c.data;
    EXPECT_EQ(r.copies, c.copies) << c.data;
  }
}

TEST(FileOperation, ReadsCopySourceAndDestinationLines) {
  // Lines are split at "\n" with "\r" dropped, and reading stops at the NUL, so "junk" is ignored.
  FileOperation op = ParseFileOperation("COPYFILE\r\nlogs\\a.log\r\nbackup\\a.log\r\n\0junk"s);
  EXPECT_TRUE(op.copy);
  EXPECT_EQ(op.source, "logs\\a.log");
  EXPECT_EQ(op.destination, "backup\\a.log");
  EXPECT_FALSE(ParseFileOperation("DELETE\nx\ny").copy);
  FileOperation missing = ParseFileOperation("COPYFILE\nonly-source");
  EXPECT_TRUE(missing.copy);
  EXPECT_EQ(missing.destination, "");
  // A 400-character source is cut to 259 characters.
  EXPECT_EQ(ParseFileOperation("COPYFILE\n" + std::string(400, 'a') + "\nb").source.size(), 259u);
}

TEST(DeviceRequest, ReadsGeneralValuesAndHardwareIds) {
  std::string data =
      "[GENERAL]\nSN = \"ABC123\"\nARCH = \"amd x64\"\nOS = \"Server 2008R2\"\nCOUNT = 3\nINJECT_TYPE = 1\n"
      "[DEVICES]\nHWID_00 = \" PCI\\VEN_8086&DEV_1234 \"\nHWID_02 = \"USB\\VID_0001\"\n";
  DeviceRequest r = ParseDeviceRequest(data);
  EXPECT_EQ(r.serial, "ABC123");
  EXPECT_EQ(r.architecture_bits, 4);
  EXPECT_EQ(r.os_bits, 8);  // 2008R2, not 2008
  EXPECT_EQ(r.inject_type, 1);
  ASSERT_EQ(r.devices.size(), 2u);  // HWID_01 is missing
  EXPECT_EQ(r.devices[0].hardware_id, "PCI\\VEN_8086&DEV_1234");

  struct Os {
    const char* text;
    int bits;
  } systems[] = {{"Vista", 1}, {"Win7 SP1", 2}, {"2008", 4}, {"Win8.1", 16}, {"2012", 32}, {"Win10", 64}, {"Linux", 0}};
  for (const Os& o : systems) {
    EXPECT_EQ(ParseDeviceRequest(std::string("[GENERAL]\nOS = \"") + o.text + "\"\n").os_bits, o.bits) << o.text;
  }
  // A negative count or a huge count with no device lines yields no devices.
  EXPECT_TRUE(ParseDeviceRequest("[GENERAL]\nCOUNT = -7\n").devices.empty());
  EXPECT_TRUE(ParseDeviceRequest("[GENERAL]\nCOUNT = 2000000000\n[DEVICES]\n").devices.empty());
}

TEST(DriverListText, HasCountAndOnePairPerDevice) {
  std::vector<DeviceEntry> devices(2);
  devices[0].hardware_id = "PCI\\A";
  devices[0].driver_path = "drivers\\a.inf";
  devices[1].hardware_id = std::string(259, 'h');
  devices[1].driver_path = std::string(259, 'd');
  std::string text = BuildDriverListText(devices);
  // rfind with position 0 returning 0 checks the text starts with this prefix: the COUNT line, two
  // blank lines, DEVICES, then each padded pair followed by a blank line.
  EXPECT_EQ(text.rfind("[GENERAL]\nCOUNT      = 2\n\n\n[DEVICES]\nHWID_00    = \"PCI\\A\"\nDRIVER_00  = \"drivers\\a.inf\"\n\n", 0),
            0u);
  // 259-character ids and paths are written whole.
  EXPECT_NE(text.find("DRIVER_01  = \"" + std::string(259, 'd') + "\"\n\n"), std::string::npos);
}

TEST(ProfileQuery, SplitsAtFirstColon) {
  std::optional<ProfileQuery> q = SplitProfileQuery("Prod : SELECT a FROM t WHERE s = 'x:y'");
  ASSERT_TRUE(q);
  // Only the first colon splits; both parts keep their spaces, and a colon inside the query stays
  // there.
  EXPECT_EQ(q->profile, "Prod ");
  EXPECT_EQ(q->query, " SELECT a FROM t WHERE s = 'x:y'");
  EXPECT_FALSE(SplitProfileQuery("no colon here"));
}

TEST(MakorMethod, TakesTextAfterLastColonOnlyWhenThere) {
  struct Case {
    const char* output;
    const char* method;  // nullptr: none
  } cases[] = {
      {"Start\nInfo WIPE method: NIST 800-88\n", "NIST_800_88"},
      {"Info WIPE a:b: DoD", "DoD"},
      {"Info WIPE without colon", nullptr},
      {"Info WIPE ends with:", nullptr},
      {"Info WIPE ends with: ", nullptr},
      {"x: before Info WIPE", nullptr},
      {"nothing", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> m = ExtractMakorMethod(c.output);
    if (c.method == nullptr) {
      EXPECT_FALSE(m) << c.output;
    } else {
      EXPECT_EQ(m.value_or("(none)"), c.method) << c.output;
    }
  }
}

TEST(SnapshotStatus, CutsBeforeTheBarAndReadsCounters) {
  struct Case {
    const char* line;
    const char* text;
    int first;
    const char* word;
    int second;
  } cases[] = {
      {"Erasing disk 1 |45 pass 3", "Erasing disk 1", 45, "pass", 3},
      {"|1 x 2", "", 1, "x", 2},
      {"Idle", "Idle", 0, "", 0},
      {"a|junk", "", 0, "", 0},
  };
  for (const Case& c : cases) {
    SnapshotStatus s = ParseSnapshotStatus(c.line);
    EXPECT_EQ(s.text, c.text) << c.line;
    EXPECT_EQ(s.first_number, c.first) << c.line;
    EXPECT_EQ(s.word, c.word) << c.line;
    EXPECT_EQ(s.second_number, c.second) << c.line;
  }
}

TEST(PictureHeader, TiesPixelsToWidthHeightAndDepth) {
  // The pixel count must equal the row size rounded up to 4 bytes times the absolute height. Width
  // 2 at 24 bits is 6 bytes, rounded to 8, times 2 rows gives 16.
  EXPECT_TRUE(ValidPictureHeader(BitmapHeader(2, 2, 24, 0), 16));   // stride 8
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(2, 2, 24, 0), 15));
  // Width 3 at 32 bits is 12 bytes per row; a height of -2 still means 2 rows, so 24.
  EXPECT_TRUE(ValidPictureHeader(BitmapHeader(3, -2, 32, 0), 24));  // top-down
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(8193, 1, 32, 0), 1 << 20));
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(1, 0, 32, 0), 4));
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(1, 1, 8, 0), 4));
  EXPECT_TRUE(ValidPictureHeader(BitmapHeader(3, 2, 16, 0), 16));   // 5-5-5 pixels, stride 8
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(3, 2, 16, 0), 15));
  // A nonzero fourth argument, a fifth argument of 108, or a header too short to read is refused.
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(1, 1, 32, 1), 4));
  EXPECT_FALSE(ValidPictureHeader(BitmapHeader(1, 1, 32, 0, 108), 4));
  EXPECT_FALSE(ValidPictureHeader("short", 4));
}

TEST(TestWebPaths, EncodeTheSerial) {
  EXPECT_EQ(TestDocumentPath("acct", "SN-1_2.x"), "/acct/SN-1_2.x.json");
  // Characters other than letters, digits, "-", "_" and "." are percent-encoded, so "/" becomes
  // %2F and a space %20.
  EXPECT_EQ(TestDocumentPath("acct", "../b?c&d e"), "/acct/..%2Fb%3Fc%26d%20e.json");
  // The delete path keeps only the file name after "/acct/".
  EXPECT_EQ(TestDeletePath("acct", "/acct/SN1.json", "abcde"), "/acct/delete_file.php?FILE=SN1.json&PW=abcde");
}

TEST(ReplyTexts, TimeProtocolAndCredentials) {
  // 2024-01-01 00:00:00 UTC is file time 0x01DA3C45_7689C000 (in units of 100 ns since 1601).
  EXPECT_EQ(CurrentTimeText(1704067200, 0), "1da3c45 7689c000 0");
  // One hour east of UTC: the local clock is an hour ahead, the bias -60.
  EXPECT_EQ(CurrentTimeText(1704067200 - 3600, 3600), "1da3c45 7689c000 -60");
  EXPECT_EQ(ProtocolText(), "5.0  > 14.2.0.b");
  EXPECT_EQ(LoginCredentialsText(), " |  | \n");
}

TEST(DisablePxe, NeedsTwelveHexDigitsAndBoundsMinutes) {
  // The address must be exactly twelve hex digits in either case. With no minutes given, the pause
  // is 5 minutes.
  std::optional<PxeSuspension> s = ParseDisablePxe("x 001122AABBCC");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->minutes, 5);
  const unsigned char mac[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  EXPECT_EQ(std::memcmp(s->mac, mac, 6), 0);
  EXPECT_EQ(ParseDisablePxe("x 001122aabbcc 30")->minutes, 30);
  // Minutes are capped at 10080, and negatives become 0.
  EXPECT_EQ(ParseDisablePxe("x 001122aabbcc 99999999999")->minutes, 10080);
  EXPECT_EQ(ParseDisablePxe("x 001122aabbcc -4")->minutes, 0);
  EXPECT_FALSE(ParseDisablePxe("x 0011"));
  EXPECT_FALSE(ParseDisablePxe("x 001122AABBCCDD"));
  EXPECT_FALSE(ParseDisablePxe("x 00112GAABBCC"));
  EXPECT_FALSE(ParseDisablePxe("onlyoneword"));
}

TEST(StatusLine, JoinsNonEmptyPartsAndAddsChromebook) {
  // Empty parts are dropped and the rest joined with "    |    "; here the session text lands
  // between the first and third parts.
  EXPECT_EQ(BuildStatusLine({"DHCP running", "", "3 clients"}, "HB Ready 12060", ""),
            "DHCP running    |    HB Ready 12060    |    3 clients");
  // A given address is appended after "   |    "; with nothing at all the line is empty.
  EXPECT_EQ(BuildStatusLine({}, "HB Exiting", "10.0.0.5"), "HB Exiting   |    Chromebook Server : 10.0.0.5");
  EXPECT_EQ(BuildStatusLine({}, "", ""), "");
}

TEST(StatusLine, SessionStatusReachesTheConsoleAndTitle) {
  Console& previous = GetConsole();
  // The drawing thread lives as long as the process, so the console it draws on does too.
  static ScriptedConsole& console = *new ScriptedConsole;
  SetConsole(&console);
  SetSessionProcessing(HB_DATABASE_UPLOAD, 12061);
  RefreshStatusLine();
  // The console is drawn on another thread, so the test polls until the expected text appears.
  EXPECT_TRUE(WaitUntil([] {
    return console.Status() == "Processing HB_DATABASE_UPLOAD on port 12061" &&
           console.Title().find("HBserver") != std::string::npos;
  })) << console.Status() << " / " << console.Title();
  SetSessionReady(12099);
  EXPECT_EQ(SessionStatus(), "HB Ready 12099");
  SetSessionProcessing(-5, 12000);
  EXPECT_EQ(SessionStatus(), "Processing ???             on port 12000");
  RefreshStatusLine();
  EXPECT_TRUE(WaitUntil([] { return console.Status() == "Processing ???             on port 12000"; }));
  SetConsole(&previous);
}

TEST(CommandNames, KnownNumbersAndUnknown) {
  EXPECT_STREQ(CommandName(100), "HB_PING");
  EXPECT_STREQ(CommandName(212), "HB_GET_ERP_DEVICE_INSTRUCTIONS");
  EXPECT_STREQ(CommandName(555), "???");
  EXPECT_TRUE(IsQuietCommand(HB_LISTVIEW_UPDATE));
  EXPECT_FALSE(IsQuietCommand(HB_DATABASE_UPLOAD));
}

}  // namespace
