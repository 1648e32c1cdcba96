/*
 * Checks the driver search over an in-memory index: the fixed architecture and OS choice lists,
 * which records a text and two choices select, and the lines, status and error box of each
 * outcome. It also checks the catalog search address built from a device line or search text. The
 * CatalogAddress fixture writes a hosts file into a temporary folder and reloads it before
 * building addresses, since the address depends on the catalog host that file names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hosts.h"
#include "imaging/driver_search.h"
#include "support/local_date.h"
#include "support/temp_folder.h"

namespace {

// Builds three records whose order fixes the indexes the cases expect. Record 0 has one x64 entry
// for one OS. Record 1 has an x86 entry for two OS flags ORed together, plus an entry open to any
// OS and CPU. Record 2 has one x64 entry. Records 0 and 1 share DEV_8168 under vendor 10EC, so a
// search by that vendor or device can hit both.
DriverIndex SampleIndex() {
  DriverIndex index;
  DriverRecord oem;
  oem.inf_path = "WIM\\Drivers\\Realtek\\1\\oem12.inf";
  oem.package_time = LocalDate(2023, 4, 5);
  oem.entries = {{kOsWin10, kArchX64, "PCI\\VEN_10EC&DEV_8168"}};
  DriverRecord rt;
  rt.inf_path = "WIM\\Drivers\\Realtek\\2\\rt640x64.inf";
  rt.package_time = LocalDate(2021, 11, 30);
  rt.entries = {{kOsWin7 | kOs2008R2, kArchX86, "PCI\\VEN_10EC&DEV_8136"}, {kOsAny, kArchAny, "PCI\\VEN_10EC&DEV_8168"}};
  DriverRecord intel;
  intel.inf_path = "WIM\\Drivers\\Intel\\3\\e1d.inf";
  intel.package_time = LocalDate(2020, 1, 2);
  intel.entries = {{kOs2008R2, kArchX64, "PCI\\VEN_8086&DEV_1234"}};
  index.records = {oem, rt, intel};
  return index;
}

TEST(DriverSearch, Choices) {
  EXPECT_EQ(ArchitectureChoices(),
            (std::vector<std::string>{"Any CPU", "x86 (32 bit)", "x64 (64 bit)", "Itanium 64 bit"}));
  EXPECT_EQ(OsChoices(), (std::vector<std::string>{"Any OS", "Vista", "Windows 7", "Server 2008", "Server 2008r2",
                                                    "Windows 8", "Server 2012", "Windows 10"}));
}

// Expected indexes are listed in index order. A status line is produced even when nothing matches,
// as in "0 drivers match search parameters".
TEST(DriverSearch, FiltersByInfNameOrIdWithChoices) {
  struct Case {
    const char* text;
    const char* architecture;
    const char* os;
    std::vector<size_t> records;
  };
  // Text holding ".inf" is matched against the INF paths ignoring case, so ".inf" alone hits all
  // three records. Other text is matched against hardware IDs ignoring case, so "e1d", though part
  // of an INF name, finds nothing. Server 2008 and Server 2008r2 are separate flags, so VEN_8086
  // is not found under the former.
  const Case cases[] = {
      {"oem12.inf", "Any CPU", "Any OS", {0}},
      // An INF name search ignores the filters.
      {"OEM12.INF", "Itanium 64 bit", "Vista", {0}},
      {".inf", "Any CPU", "Any OS", {0, 1, 2}},
      {"ven_10ec", "Any CPU", "Any OS", {0, 1}},
      {"VEN_10EC", "x86 (32 bit)", "Any OS", {1}},
      {"VEN_10EC", "Any CPU", "Windows 10", {0}},
      {"VEN_8086", "Any CPU", "Server 2008r2", {2}},
      {"VEN_8086", "Any CPU", "Server 2008", {}},
      // An entry with Any passes only where the filter is Any.
      {"VEN_10EC", "x64 (64 bit)", "Windows 7", {}},
      {"DEV_8168", "Any CPU", "Any OS", {0, 1}},
      {"e1d", "Any CPU", "Any OS", {}},
  };
  const DriverIndex index = SampleIndex();
  for (const Case& c : cases) {
    DriverSearchOutcome out = SearchDrivers(index, c.text, c.architecture, c.os);
    EXPECT_EQ(out.records, c.records) << c.text << " " << c.architecture << " " << c.os;
    EXPECT_EQ(out.lines.size(), c.records.size()) << c.text;
    EXPECT_EQ(out.status, std::to_string(c.records.size()) + " drivers match search parameters") << c.text;
    // A search that runs leaves error_title empty; only refusals fill it.
    EXPECT_EQ(out.error_title, "");
  }
}

TEST(DriverSearch, LinesShowDateAndPath) {
  // Each line is the package date as YYYY-MM-DD, four spaces, then the INF path as stored, in
  // record order.
  DriverSearchOutcome out = SearchDrivers(SampleIndex(), "VEN_10EC", "Any CPU", "Any OS");
  EXPECT_EQ(out.lines, (std::vector<std::string>{"2023-04-05    WIM\\Drivers\\Realtek\\1\\oem12.inf",
                                                  "2021-11-30    WIM\\Drivers\\Realtek\\2\\rt640x64.inf"}));
}

// Empty text gives an error box and no lines. An empty architecture or OS choice gives no error,
// no status and no lines at all.
TEST(DriverSearch, EmptyTextAndEmptyChoices) {
  DriverSearchOutcome out = SearchDrivers(SampleIndex(), "", "Any CPU", "Any OS");
  EXPECT_EQ(out.error_title, "Unable to Perform Driver Lookup");
  EXPECT_EQ(out.error_text, "You must type in a File Name or a Hardware ID in order to lookup it's drivers!");
  EXPECT_TRUE(out.lines.empty());
  for (const auto& [arch, os] : {std::pair{"", "Any OS"}, std::pair{"Any CPU", ""}, std::pair{"", ""}}) {
    DriverSearchOutcome silent = SearchDrivers(SampleIndex(), "VEN_10EC", arch, os);
    EXPECT_EQ(silent.error_title, "");
    EXPECT_EQ(silent.status, "");
    EXPECT_TRUE(silent.lines.empty());
  }
}

class CatalogAddress : public TempFolderTest {
 protected:
  void UseHosts(const std::string& text) {
    WriteFile("config/hosts.ini", text);
    LoadHosts();
  }
  // Loads an empty hosts file before the base teardown, so the catalog host set by one test does
  // not remain loaded for the next.
  void TearDown() override {
    UseHosts("");
    TempFolderTest::TearDown();
  }
};

TEST_F(CatalogAddress, LinesAndSearchTexts) {
  // With UPDATE_CATALOG set, addresses are https to the given host and port, then Search.aspx?q=
  // and the encoded query.
  UseHosts("[HOSTS]\nUPDATE_CATALOG = \"127.0.0.1:8999\"\n");
  const std::string base = "https://127.0.0.1:8999/Search.aspx?q=";
  struct Case {
    const char* line;
    const char* query;
  };
  // For a device line only the ID before " - " is used. Each kept part gets an encoded backslash
  // (%5C) in front, and VID_ is placed before PID_. SUBSYS_ and REV_ are dropped here, and so is
  // THING-1 after ROOT.
  const Case lines[] = {
      {"PCI\\VEN_8086&DEV_1234&SUBSYS_00000000&REV_01 - WIM\\Drivers\\Intel-x\\3\\e1d-x64.inf",
       "%5CPCI%5CVEN_8086%5CDEV_1234"},
      {"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_1028052C - <driver needed>", "%5CHDAUDIO%5CFUNC_01%5CVEN_10EC%5CDEV_0269"},
      {"USB\\PID_C52B&VID_046D&REV_1201 - driver loaded", "%5CUSB%5CVID_046D%5CPID_C52B"},
      {"ROOT\\THING-1", "%5CROOT"},
  };
  for (const Case& c : lines) EXPECT_EQ(CatalogAddressForLine(c.line), base + c.query) << c.line;

  // The flag keeps SUBSYS_ when true and drops it when false; REV_ is dropped in both.
  EXPECT_EQ(CatalogAddressForSearch("PCI\\VEN_8086&DEV_1234&SUBSYS_00000000&REV_01", true),
            base + "%5CPCI%5CVEN_8086%5CDEV_1234%5CSUBSYS_00000000");
  EXPECT_EQ(CatalogAddressForSearch("PCI\\VEN_8086&DEV_1234&SUBSYS_00000000&REV_01", false),
            base + "%5CPCI%5CVEN_8086%5CDEV_1234");
  // The bus part comes first even when the text gives DEV_0269 before it.
  EXPECT_EQ(CatalogAddressForSearch("DEV_0269&HDAUDIO\\FUNC_01", true), base + "%5CHDAUDIO%5CFUNC_01%5CDEV_0269");
  // Whatever is not an unreserved character is encoded.
  EXPECT_EQ(CatalogAddressForSearch("USB\\VID_04 6D&PID_C5#B&x=1", true), base + "%5CUSB%5CVID_04%206D%5CPID_C5%23B");
}

// Only a DOWNLOAD_SERVER key is present, with no UPDATE_CATALOG. Both builders then return an
// empty string, not an address with some other host.
TEST_F(CatalogAddress, NoHostNoAddress) {
  UseHosts("[HOSTS]\nDOWNLOAD_SERVER = \"127.0.0.1\"\n");
  EXPECT_EQ(CatalogAddressForLine("PCI\\VEN_8086 - x"), "");
  EXPECT_EQ(CatalogAddressForSearch("PCI\\VEN_8086", true), "");
}

}  // namespace
