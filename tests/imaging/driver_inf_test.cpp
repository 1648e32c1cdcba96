/*
 * Tests reading INF text into a DriverRecord: finding the manufacturer and its model sections,
 * turning section decorations into architecture and OS bits, splitting hardware IDs and setting
 * class bits. Parse runs ParseDriverInfText on a string. Entries flattens a record so whole entry
 * lists compare in gtest through the operator== and PrintTo below. The DriverInfFile tests call
 * ParseDriverInf on files in a temporary folder, covering missing and empty files, the record's
 * path and time, and the log line for a missing manufacturer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "imaging/driver_inf.h"
#include "platform/fs.h"
#include "support/temp_folder.h"
#include "support/utf16_text.h"

namespace {

DriverRecord Parse(const std::string& bytes) {
  DriverRecord record;
  record.inf_path = "C:\\src\\test.inf";
  ParseDriverInfText(bytes, record);
  return record;
}


struct Entry {
  std::string id;
  uint32_t architecture;
  uint32_t os;
};

std::vector<Entry> Entries(const DriverRecord& record) {
  std::vector<Entry> out;
  for (const DriverIdEntry& e : record.entries) out.push_back({e.id, e.architecture_bits, e.os_bits});
  return out;
}

bool operator==(const Entry& a, const Entry& b) {
  return a.id == b.id && a.architecture == b.architecture && a.os == b.os;
}

// Lets gtest print an Entry when a vector comparison fails.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.id << " arch " << e.architecture << " os " << e.os; }

// The comments, the commented [Manufacturer], the ID after ; and the commented model line must all
// be ignored. The E1000 ID appears in both decorated sections.
const char kNetInf[] =
    "[Version]\r\n"
    "Signature=\"$WINDOWS NT$\"\r\n"
    "\r\n"
    "; [Manufacturer] in a comment does not count\r\n"
    "[Manufacturer]\r\n"
    "; a comment line, with a comma\r\n"
    "%Intel% = _Intel.Net, NTx86, NTamd64.10.0 ; trailing comment\r\n"
    "\r\n"
    "[_Intel.Net.NTx86]\r\n"
    "%E1000.DeviceDesc% = E1000, PCI\\VEN_8086&DEV_100E, *pci\\ven_8086&dev_1234 ; PCI\\VEN_DEAD\r\n"
    "; %Old% = Old, PCI\\VEN_8086&DEV_0000\r\n"
    "\r\n"
    "[_Intel.Net.NTamd64.10.0]\r\n"
    "%E1000.DeviceDesc% = E1000, PCI\\VEN_8086&DEV_100E\r\n"
    "%Hid% = Hid,HID\\VID_046D&PID_C52B\r\n"
    "\r\n"
    "[Strings]\r\n"
    "Intel = \"Intel Corporation\"\r\n";

TEST(DriverInfParse, ReadsManufacturerModelsAndBits) {
  DriverRecord r = Parse(kNetInf);
  EXPECT_EQ(r.manufacturer, "Intel");
  // The ID found in both sections is one entry carrying both sections' bits ORed. The lower-case
  // ID keeps its case as an entry, and the ID after ; is not taken.
  std::vector<Entry> expected = {
      {"PCI\\VEN_8086&DEV_100E", kArchX86 | kArchX64, kOsAny | kOsWin10},
      {"pci\\ven_8086&dev_1234", kArchX86, kOsAny},
      {"HID\\VID_046D&PID_C52B", kArchX64, kOsWin10},
  };
  EXPECT_EQ(Entries(r), expected);
  // The record's bits are the OR of its entries' bits.
  EXPECT_EQ(r.architecture_bits, kArchX86 | kArchX64);
  EXPECT_EQ(r.os_bits, kOsAny | kOsWin10);
  // The lower-case ID is classed by its upper-cased form.
  EXPECT_EQ(r.class_bits, 2u | 8u);
}

TEST(DriverInfParse, Utf16LeGivesTheSameRecordAsEightBit) {
  DriverRecord narrow = Parse(kNetInf);
  DriverRecord wide = Parse(Utf16LeWithMark(kNetInf));
  EXPECT_EQ(Entries(wide), Entries(narrow));
  EXPECT_EQ(wide.manufacturer, narrow.manufacturer);
  EXPECT_EQ(wide.class_bits, narrow.class_bits);
  EXPECT_EQ(wide.architecture_bits, narrow.architecture_bits);
  EXPECT_EQ(wide.os_bits, narrow.os_bits);
  // A lone trailing byte of a cut-off file is dropped, not read past.
  DriverRecord odd = Parse(Utf16LeWithMark(kNetInf) + "X");
  EXPECT_EQ(Entries(odd), Entries(narrow));
}

TEST(DriverInfParse, DecorationBits) {
  struct Case {
    const char* decoration;
    uint32_t architecture;
    uint32_t os;
  };
  // In these cases arm64 and upper-case AMD64 read as x86, like a bare NT. Both 6.2 and 6.3 give
  // Win8 and 2012, and a version with no architecture keeps x86.
  const Case cases[] = {
      {"NTamd64.10.0", kArchX64, kOsWin10},
      {"NTx86", kArchX86, kOsAny},
      {"NTarm64", kArchX86, kOsAny},
      {"NTia64", kArchIa64, kOsAny},
      {"NTamd64.6.0", kArchX64, kOsVista | kOs2008},
      {"NTx86.6.1", kArchX86, kOsWin7 | kOs2008R2},
      {"NTamd64.6.2", kArchX64, kOsWin8 | kOs2012},
      {"NTamd64.6.3", kArchX64, kOsWin8 | kOs2012},
      {"NT.6.1", kArchX86, kOsWin7 | kOs2008R2},
      {"NTAMD64", kArchX86, kOsAny},
  };
  for (const Case& c : cases) {
    // Each decoration goes both into the [Manufacturer] line and into the section name it selects.
    std::string inf = std::string("[Manufacturer]\n%M%=Maker,") + c.decoration + "\n[Maker." + c.decoration +
                      "]\n%D%=Install,USB\\VID_1234\n";
    DriverRecord r = Parse(inf);
    ASSERT_EQ(r.entries.size(), 1u) << c.decoration;
    EXPECT_EQ(r.entries[0].architecture_bits, c.architecture) << c.decoration;
    EXPECT_EQ(r.entries[0].os_bits, c.os) << c.decoration;
  }
}

TEST(DriverInfParse, ManufacturerSectionForms) {
  struct Case {
    const char* name;
    std::string inf;
    std::string manufacturer;
    size_t entries;
  };
  // The manufacturer comes from the model section name, not from the left-hand key, quoted or not.
  // Leading underscores are skipped and the name is cut at the next underscore or dot, so
  // __Dell_Inc.Models gives Dell. Backslash, slash and colon become underscores. A section
  // differing only in case is not found, yet the manufacturer is still set.
  const Case cases[] = {
      {"lower-case header", "[manufacturer]\n%M%=Realtek\n[Realtek]\n%D%=I,PCI\\VEN_10EC\n", "Realtek", 1},
      {"upper-case header", "[MANUFACTURER]\n%M%=Realtek\n[Realtek]\n%D%=I,PCI\\VEN_10EC\n", "Realtek", 1},
      // Without a live header the lines from the second line up to the text's first "[" are
      // read: none when the first line holds that "[", commented out or not.
      {"commented header only", ";[Manufacturer]\n%M%=Realtek\n[Realtek]\n%D%=I,PCI\\VEN_10EC\n", "", 0},
      {"no header: second line on", "first line\n%M%=Acme\n[Acme]\n%D%=I,ACPI\\ACME0001\n", "Acme", 1},
      {"no header: version section first",
       "[Version]\nSignature=\"$Windows NT$\"\n%M%=Acme\n[Acme]\n%D%=I,ACPI\\ACME0001\n", "", 0},
      {"no header: first line ignored", "%M%=Acme\n[Acme]\n%D%=I,ACPI\\ACME0001\n", "", 0},
      {"quoted name", "[Manufacturer]\n\"Contoso Ltd\"=Contoso,NTamd64\n[Contoso.NTamd64]\n%D%=I,USB\\VID_1\n",
       "Contoso", 1},
      {"cut at dot and underscore", "[Manufacturer]\n%M%=__Dell_Inc.Models\n[__Dell_Inc.Models]\n%D%=I,PCI\\X\n",
       "Dell", 1},
      {"separators made safe", "[Manufacturer]\n%M%=A\\b/c:d\n[A\\b/c:d]\n%D%=I,PCI\\X\n", "A_b_c_d", 1},
      {"section names are case-sensitive", "[Manufacturer]\n%M%=Maker\n[MAKER]\n%D%=I,PCI\\X\n", "Maker", 0},
      {"commented line skipped", "[Manufacturer]\n; %M%=Old\n%M%=New\n[New]\n%D%=I,PCI\\X\n[Old]\n%D%=I,PCI\\Y\n", "New", 1},
      {"empty text", "", "", 0},
  };
  for (const Case& c : cases) {
    DriverRecord r = Parse(c.inf);
    EXPECT_EQ(r.manufacturer, c.manufacturer) << c.name;
    EXPECT_EQ(r.entries.size(), c.entries) << c.name;
  }
}

TEST(DriverInfParse, DecorationsOfThirtyTwoCharactersAreNotRead) {
  const std::string long_decoration(32, 'x');
  std::string inf = "[Manufacturer]\n%M%=Maker," + long_decoration + "\n[Maker." + long_decoration +
                    "]\n%D%=I,PCI\\X\n[Maker]\n%D%=I,PCI\\Y\n";
  // The 32-character decorated section is passed over and the undecorated [Maker] is read instead,
  // so only PCI\Y is found.
  DriverRecord r = Parse(inf);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].id, "PCI\\Y");
}

TEST(DriverInfParse, ClassBitsOfNewAndRepeatedIds) {
  struct Case {
    const char* ids;
    uint32_t class_bits;
  };
  const Case cases[] = {
      // Seen once: the upper-cased form no longer holds the Monitor prefix.
      {"Monitor\\DEL4066", 1},
      // Seen again: the repeated ID is classed as written.
      {"Monitor\\DEL4066,Monitor\\DEL4066", 1 | 32},
      {"MONITOR\\DEL4066", 1},
      // The prefixes are tested with their backslash: ACPI\PNP0A08 holds "ACPI\", not "PCI\".
      {"ACPI\\PNP0A08", 64},
      {"HDAUDIO\\FUNC_01&VEN_10EC", 16},
      {"USB\\VID_046D&PID_C52B", 4},
      {"PCMCIA\\CARD", 128},
      {"ACPI\\ACME0001", 64},
      {"ROOT\\THING", 1},
  };
  for (const Case& c : cases) {
    // Each case is a single model line, so the bits come from its IDs alone.
    DriverRecord r = Parse(std::string("[Manufacturer]\n%M%=Maker\n[Maker]\n%D%=Install,") + c.ids + "\n");
    EXPECT_EQ(r.class_bits, c.class_bits) << c.ids;
  }
}

TEST(DriverInfParse, IdTokens) {
  // Leading stars and spaces are stripped and ; ends the list, giving PCI\B. A ; before the first
  // comma leaves no IDs, and so does a line without a comma. The repeated PCI\A adds no entry.
  DriverRecord r = Parse(
      "[Manufacturer]\n%M%=Maker\n[Maker]\n"
      "%A%=Install, **PCI\\A , *PCI\\B;PCI\\C\n"
      "%B%=Install ; comment, PCI\\D\n"
      "no comma here\n"
      "%C%=Install,PCI\\A\n");
  std::vector<std::string> ids;
  for (const DriverIdEntry& e : r.entries) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"PCI\\A", "PCI\\B"}));
}

TEST(DriverInfParse, FieldsAreCutAt259Characters) {
  const std::string id = "PCI\\" + std::string(400, 'A');
  const std::string maker(400, 'M');
  // The 400-character name serves as both the manufacturer and its section name.
  DriverRecord r = Parse("[Manufacturer]\n%M%=" + maker + "\n[" + maker + "]\n%D%=I," + id + "\n");
  EXPECT_EQ(r.manufacturer.size(), 259u);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].id, id.substr(0, 259));
}

class DriverInfFile : public TempFolderTest {};

TEST_F(DriverInfFile, ParseDriverInfAppendsOneRecordPerReadableFile) {
  WriteFile("WIM/Drivers/Intel/4/net.inf", kNetInf);
  WriteFile("empty.inf", "");
  std::vector<DriverRecord> records;
  // Missing and empty files return false and append nothing.
  EXPECT_FALSE(ParseDriverInf("missing.inf", "missing.inf", 5, false, records));
  EXPECT_FALSE(ParseDriverInf("empty.inf", "empty.inf", 5, false, records));
  // With false, the record keeps the second path as given and to_copy is 1. With true, inf_path is
  // the first path with backslashes.
  EXPECT_TRUE(ParseDriverInf("WIM/Drivers/Intel/4/net.inf", "/srv/src/net.inf", 77, false, records));
  EXPECT_TRUE(ParseDriverInf("WIM/Drivers/Intel/4/net.inf", "/srv/ovr/WIM/Drivers/Intel/4/net.inf", 78, true, records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].inf_path, "/srv/src/net.inf");
  EXPECT_EQ(records[0].package_time, 77);
  EXPECT_EQ(records[0].to_copy, 1u);
  EXPECT_EQ(records[0].entries.size(), 3u);
  EXPECT_EQ(records[1].inf_path, "WIM\\Drivers\\Intel\\4\\net.inf");
  EXPECT_EQ(records[1].package_time, 78);
}

TEST_F(DriverInfFile, MissingManufacturerIsLogged) {
  WriteFile("x.inf", "[Manufacturer]\n%M% = \"Intel\"\n");
  std::vector<DriverRecord> records;
  // This line yields no manufacturer. The record is still appended with Unknown, and the log line
  // names the second path.
  ASSERT_TRUE(ParseDriverInf("x.inf", "C:\\drivers\\x.inf", 0, false, records));
  EXPECT_EQ(records[0].manufacturer, "Unknown");
  EXPECT_NE(ReadFile("HBserver.log").find("No Manufacturer:  C:\\drivers\\x.inf\n"), std::string::npos);
}

}  // namespace
