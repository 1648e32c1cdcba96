/*
 * Tests the text form of the driver index and the config file that holds it. FormatDriverIndex and
 * ParseDriverIndex are checked against a fixed sample and against each other, and ParseDriverIndex
 * also against CR LF, odd, long and cut-off input. DriverStatisticsText is checked against fixed
 * output. The DriverDatabaseFile fixture drives SaveDriverIndex, ReadDriverIndexFile and
 * LoadDriverDatabase in a temporary folder, checking the file bytes, the index from
 * DriverIndexSnapshot, the console status and HBserver.log.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Three records cover the written forms: mixed-case IDs with two entries, a record with no
// manufacturer, class bits or entries and a negative time, and one with five class words.
DriverIndex SampleIndex() {
  DriverIndex index;
  index.directories = 3;
  index.parsed_time = "00:01:02";
  DriverRecord intel;
  intel.inf_path = "WIM\\Drivers\\Intel\\1\\e1d.inf";
  intel.manufacturer = "Intel";
  // kSampleText shows these bits as PCI ACPI OTHER, and the third record's five as PCMCIA USB HID
  // HDAUDIO MONITOR.
  intel.class_bits = 2 | 64 | 1;
  // Written as hex without a prefix: 100000000 becomes 5F5E100.
  intel.package_time = 100000000;
  intel.entries = {{kOsWin10 | kOsAny, kArchX86 | kArchX64, "pci\\ven_8086&dev_1234"},
                   {kOsVista | kOs2008R2, kArchAny | kArchArm64, "USB\\VID_046D"}};
  DriverRecord bare;
  bare.inf_path = "WIM\\Drivers\\Unknown\\2\\x.inf";
  // -1 is written as FFFFFFFFFFFFFFFF, its 64-bit two's-complement form.
  bare.package_time = -1;
  DriverRecord many;
  many.inf_path = "WIM\\Drivers\\Acme\\3\\a.inf";
  many.manufacturer = "Acme";
  many.class_bits = 128 | 4 | 8 | 16 | 32;
  many.entries = {{kOsWin7 | kOs2008 | kOsWin8 | kOs2012, kArchIa64 | kArchArm32, "HID\\X"}};
  index.records = {intel, bare, many};
  return index;
}

// The file as the server has always written it, line by line.
const char kSampleText[] =
    "[STATS]\n"
    "DIRECTORIES     = 3\n"
    "PARSED_TIME     = \"00:01:02\"\n"
    "COUNT           = 3\n"
    "\n"
    "[DRIVER_0000000]\n"
    "WIM\\Drivers\\Intel\\1\\e1d.inf\n"
    "Intel\n"
    "PCI ACPI OTHER \n"
    "5F5E100\n"
    "HWIDNUM    = 2\n"
    "x86 x64  | Win10 Any  | PCI\\VEN_8086&DEV_1234\n"
    "Any arm64  | Vista 2008R2  | USB\\VID_046D\n"
    "\n"
    "[DRIVER_0000001]\n"
    "WIM\\Drivers\\Unknown\\2\\x.inf\n"
    "\n"
    "OTHER \n"
    "FFFFFFFFFFFFFFFF\n"
    "HWIDNUM    = 0\n"
    "\n"
    "[DRIVER_0000002]\n"
    "WIM\\Drivers\\Acme\\3\\a.inf\n"
    "Acme\n"
    "PCMCIA USB HID HDAUDIO MONITOR \n"
    "0\n"
    "HWIDNUM    = 1\n"
    "ia64 arm32  | Win7 2008 Win8 2012  | HID\\X\n"
    "\n";

// What reading the sample gives back: the record without class words is read as OTHER.
DriverIndex SampleAsRead() {
  DriverIndex index = SampleIndex();
  for (DriverRecord& r : index.records) {
    for (DriverIdEntry& e : r.entries) {
      for (char& c : e.id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  // The formatter writes the word OTHER for class_bits 0, so the value read back is the OTHER bit,
  // 1.
  index.records[1].class_bits = 1;
  // ExpectSameIndex compares the class lists as well, so they are built here as they are on
  // reading.
  BuildClassLists(index);
  return index;
}

// Compares field by field, leaving out the record-level architecture and OS bits. The size ASSERTs
// end the test before an index runs past the shorter vector.
void ExpectSameIndex(const DriverIndex& a, const DriverIndex& b) {
  EXPECT_EQ(a.directories, b.directories);
  EXPECT_EQ(a.parsed_time, b.parsed_time);
  ASSERT_EQ(a.records.size(), b.records.size());
  for (size_t i = 0; i < a.records.size(); ++i) {
    const DriverRecord& x = a.records[i];
    const DriverRecord& y = b.records[i];
    EXPECT_EQ(x.inf_path, y.inf_path);
    EXPECT_EQ(x.manufacturer, y.manufacturer);
    EXPECT_EQ(x.package_time, y.package_time);
    EXPECT_EQ(x.class_bits, y.class_bits);
    ASSERT_EQ(x.entries.size(), y.entries.size());
    for (size_t e = 0; e < x.entries.size(); ++e) {
      EXPECT_EQ(x.entries[e].id, y.entries[e].id);
      EXPECT_EQ(x.entries[e].architecture_bits, y.entries[e].architecture_bits);
      EXPECT_EQ(x.entries[e].os_bits, y.entries[e].os_bits);
    }
  }
  for (int c = 0; c < kDeviceClassCount; ++c) EXPECT_EQ(a.classes[c], b.classes[c]) << c;
}

TEST(DriverIndexFile, FormatsTheFileByteForByteAndUpperCasesIds) {
  const DriverIndex index = SampleIndex();
  // The match covers the padded key column, the trailing space after each class word, the two
  // spaces before each bar and the blank line after every record.
  EXPECT_EQ(FormatDriverIndex(index), kSampleText);
  // The text is upper-cased, the index left as it is (BuildClassLists upper-cases it).
  EXPECT_EQ(index.records[0].entries[0].id, "pci\\ven_8086&dev_1234");
}

TEST(DriverIndexFile, ReadsWhatItWrites) {
  DriverIndex written = SampleIndex();
  // Starting at -1 shows that the parser wrote the value. 0 means every record COUNT promised was
  // read.
  int short_by = -1;
  DriverIndex read = ParseDriverIndex(FormatDriverIndex(written), &short_by);
  EXPECT_EQ(short_by, 0);
  ExpectSameIndex(read, SampleAsRead());
  // The record-level bits, which ExpectSameIndex skips, come back as the OR of the entries' bits.
  EXPECT_EQ(read.records[0].architecture_bits, kArchX86 | kArchX64 | kArchAny | kArchArm64);
  EXPECT_EQ(read.records[0].os_bits, kOsWin10 | kOsAny | kOsVista | kOs2008R2);
  EXPECT_EQ(read.classes[0], (std::vector<size_t>{0}));
  // List 7 can only be OTHER, the one class that records 0 and 1 share.
  EXPECT_EQ(read.classes[7], (std::vector<size_t>{0, 1}));
}

// Mixes CR LF and LF ends, puts blank lines before the entries, drops the spaces around = and
// gives three entries of which only the first is well formed.
TEST(DriverIndexFile, CrLfLineEndsAndOddEntriesRead) {
  const std::string text =
      "[STATS]\r\nDIRECTORIES = 9\r\nPARSED_TIME = \"01:02:03\"\r\nCOUNT = 1\r\n\r\n"
      "[DRIVER_0000042]\nA.inf\nMaker\nACPI BOGUS USB\n0x10\nHWIDNUM=3\n\n\n"
      "x64 | | *usb\\vid_1\n"
      "junk without bars\n"
      "Any  | Win7  | \n";
  DriverIndex read = ParseDriverIndex(text);
  EXPECT_EQ(read.directories, 9);
  ASSERT_EQ(read.records.size(), 1u);
  const DriverRecord& r = read.records[0];
  // BOGUS matches no class word and adds nothing, while ACPI and USB give 64 and 4.
  EXPECT_EQ(r.class_bits, 64u | 4u);
  // 0x10 reads as 16: the time field is hex and accepts a 0x prefix.
  EXPECT_EQ(r.package_time, 16);
  ASSERT_EQ(r.entries.size(), 3u);
  // The leading * is stripped and the rest upper-cased.
  EXPECT_EQ(r.entries[0].id, "USB\\VID_1");
  EXPECT_EQ(r.entries[0].architecture_bits, kArchX64);
  // An empty OS field between the bars reads as kOsAny.
  EXPECT_EQ(r.entries[0].os_bits, kOsAny);
  // A line without bars still counts toward HWIDNUM, as an entry with an empty ID.
  EXPECT_EQ(r.entries[1].id, "");
  // An empty ID field does not stop its OS field from being read.
  EXPECT_EQ(r.entries[2].os_bits, kOsWin7);
}

TEST(DriverIndexFile, ShortIndexLoadsWhatIsThere) {
  DriverIndex written = SampleIndex();
  const std::string text = FormatDriverIndex(written);
  struct Case {
    const char* name;
    std::string text;
    size_t records;
    int short_by;
  };
  const size_t third = text.find("[DRIVER_0000002]");
  // third + 20 cuts after the 17-character header line and the letters WIM. Dropping the last four
  // characters removes the backslash, X and both line ends, leaving the ID HID. short_by is COUNT
  // minus the records taken, for example 2000000000 - 3. Without [STATS], nothing is read or
  // reported short.
  const Case cases[] = {
      {"cut before the third record", text.substr(0, third), 2, 1},
      // A record cut inside its last ID would match far too many devices: it is not taken.
      {"cut inside an entry line", text.substr(0, text.size() - 4), 2, 1},
      {"cut inside the header lines", text.substr(0, third + 20), 2, 1},
      {"COUNT larger than the records", "[STATS]\nCOUNT = 2000000000\n\n" + text.substr(text.find("[DRIVER_")), 3,
       2000000000 - 3},
      {"entry count beyond the text", "[STATS]\nCOUNT = 1\n[DRIVER_0]\np\nm\nPCI \n1\nHWIDNUM = 99999999\nAny | Any | X\n",
       0, 1},
      {"no stats", text.substr(text.find("[DRIVER_")), 0, 0},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    int short_by = -1;
    DriverIndex read = ParseDriverIndex(c.text, &short_by);
    EXPECT_EQ(read.records.size(), c.records) << c.name;
    EXPECT_EQ(short_by, c.short_by) << c.name;
  }
}

// The path line begins with [DRIVER_ yet is read as the path, because the lines after a header are
// taken as fields in order. The quoted time keeps its [DRIVER_9].
TEST(DriverIndexFile, OnlyALineThatBeginsWithTheHeaderStartsARecord) {
  const std::string text =
      "[STATS]\nPARSED_TIME = \"x [DRIVER_9]\"\nCOUNT = 1\n\n"
      "[DRIVER_0000000]\n[DRIVER_1].inf\nM\nUSB \n1\nHWIDNUM = 0\n\n";
  DriverIndex read = ParseDriverIndex(text);
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].inf_path, "[DRIVER_1].inf");
  EXPECT_EQ(read.parsed_time, "x [DRIVER_9]");
}

// Each text field is cut to 259 characters. The 600-character word matches no class while the PCI
// and USB around it still count, and the 5000-digit time reads as -1.
TEST(DriverIndexFile, LongLinesAreReadSafely) {
  const std::string long_word(5000, 'F');
  const std::string text = "[STATS]\nCOUNT = 1\n[DRIVER_0]\n" + std::string(600, 'p') + "\n" + std::string(600, 'm') +
                           "\n" + "PCI " + std::string(600, 'x') + " USB\n" + long_word + "\nHWIDNUM = 1\nAny | Any | " +
                           std::string(600, 'i') + "\n";
  DriverIndex read = ParseDriverIndex(text);
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].inf_path.size(), 259u);
  EXPECT_EQ(read.records[0].manufacturer.size(), 259u);
  EXPECT_EQ(read.records[0].class_bits, 2u | 4u);
  EXPECT_EQ(read.records[0].package_time, -1);
  EXPECT_EQ(read.records[0].entries[0].id.size(), 259u);
}

TEST(DriverIndexFile, StatisticsText) {
  DriverIndex index = SampleIndex();
  BuildClassLists(index);
  // Lines end in CR LF, two classes per line. The second record keeps class_bits 0 here, so OTHER
  // counts only the first record.
  EXPECT_EQ(DriverStatisticsText(index),
            "FOLDERS: 3        TIME   : 00:01:02\r\n"
            "DRIVERS: 3      \r\n"
            "-----------------------------------\r\n"
            "\r\n"
            "PCI    : 1        PCMCIA : 1        \r\n"
            "USB    : 1        HDAUDIO: 1        \r\n"
            "HID    : 1        ACPI   : 1        \r\n"
            "MONITOR: 1        OTHER  : 1        \r\n");
}

class DriverDatabaseFile : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetConsole(&console_);
  }
  void TearDown() override {
    // A null publish leaves an empty index, so the next test does not see this one's.
    PublishDriverIndex(nullptr);
    TempFolderTest::TearDown();
  }
  ScriptedConsole console_;
};

TEST_F(DriverDatabaseFile, SaveThenLoadPublishesTheIndex) {
  DriverIndex index = SampleIndex();
  ASSERT_TRUE(SaveDriverIndex(index));
  // The save writes exactly the formatted bytes, and the listing shows no other file left in
  // config.
  EXPECT_EQ(ReadFile("config/driver_files.txt"), kSampleText);
  EXPECT_EQ(fs::ListSorted("config"), (std::vector<std::string>{"driver_files.txt"}));
  LoadDriverDatabase();
  auto loaded = DriverIndexSnapshot();
  ExpectSameIndex(*loaded, SampleAsRead());
  EXPECT_TRUE(std::regex_match(console_.Status(), std::regex("3 Entries loaded in: \\d\\d:\\d\\d:\\d\\d")))
      << console_.Status();
}

TEST_F(DriverDatabaseFile, MissingFileLoadsAnEmptyIndex) {
  LoadDriverDatabase();
  EXPECT_TRUE(DriverIndexSnapshot()->records.empty());
  // A missing file is not an error: the status reports 0 entries, the state is kMissing and
  // nothing about reading is logged.
  EXPECT_EQ(console_.Status().rfind("0 Entries loaded in: ", 0), 0u) << console_.Status();
  DriverIndex index;
  EXPECT_EQ(ReadDriverIndexFile(index), DriverIndexFileState::kMissing);
  EXPECT_EQ(ReadFile("HBserver.log").find("Cannot read"), std::string::npos);
}

// A file saved with CR LF line ends (copied through a Windows share) reads as the LF one:
// no "\r" in paths or IDs, package times as written.
TEST_F(DriverDatabaseFile, CrLfFileLoadsAsTheLfOne) {
  WriteFile("config/driver_files.txt", fs::ToCrLf(kSampleText));
  LoadDriverDatabase();
  ExpectSameIndex(*DriverIndexSnapshot(), SampleAsRead());
  EXPECT_EQ(FormatDriverIndex(*DriverIndexSnapshot()), kSampleText);
}

// A file that is there but cannot be read is told apart from a missing one and logged.
TEST_F(DriverDatabaseFile, UnreadableFileIsLoggedAndToldApartFromAMissingOne) {
  // A folder at the file's path makes the file present but unreadable.
  WriteFile("config/driver_files.txt/keep", "a folder in the file's place");
  DriverIndex index;
  EXPECT_EQ(ReadDriverIndexFile(index), DriverIndexFileState::kUnreadable);
  EXPECT_NE(ReadFile("HBserver.log").find("Cannot read the driver index config/driver_files.txt: not a regular file"),
            std::string::npos);
  // Loading still publishes an empty index and leaves the folder untouched.
  LoadDriverDatabase();
  EXPECT_TRUE(DriverIndexSnapshot()->records.empty());
  EXPECT_EQ(ReadFile("config/driver_files.txt/keep"), "a folder in the file's place");
}

TEST_F(DriverDatabaseFile, ShortFileIsLogged) {
  DriverIndex index = SampleIndex();
  std::string text = FormatDriverIndex(index);
  // Only the first of the three records COUNT promises is left, so the log reports 2 missing.
  WriteFile("config/driver_files.txt", text.substr(0, text.find("[DRIVER_0000001]")));
  LoadDriverDatabase();
  EXPECT_EQ(DriverIndexSnapshot()->records.size(), 1u);
  EXPECT_NE(ReadFile("HBserver.log").find("2 of its records are missing"), std::string::npos);
}

TEST_F(DriverDatabaseFile, FailedSaveIsLoggedAndLeavesNothingBehind) {
  // A folder in the file's place cannot be replaced by a rename.
  WriteFile("config/driver_files.txt/keep", "old");
  DriverIndex index = SampleIndex();
  EXPECT_FALSE(SaveDriverIndex(index));
  EXPECT_EQ(ReadFile("config/driver_files.txt/keep"), "old");
  EXPECT_EQ(fs::ListSorted("config"), (std::vector<std::string>{"driver_files.txt"}));
  EXPECT_NE(ReadFile("HBserver.log").find("Unable to save the driver index config/driver_files.txt"), std::string::npos);
}

}  // namespace
