// The look-up tables and processor normalisers, as tables of cases.
#include <gtest/gtest.h>

#include "chromebook/device_tables.h"

namespace {

TEST(CodenameTable, LooksUpTheProductNameCutAtItsDash) {
  // CodenameRows reports the row count through count and returns the table that LookupCodename's
  // indexes refer to.
  int count = 0;
  const CodenameRow* rows = CodenameRows(count);
  EXPECT_EQ(count, 256);
  struct Case {
    const char* product;
    const char* manufacturer;
    const char* model;
  } cases[] = {
      {"KEFKA-ABC", "Dell", "Chromebook 11 Model 3180"},
      {"Nautilus", "Samsung", "Chromebook Plus (V2)"},
      {"MONROE", "LG", "Chromebase 22CV241 & 22CB25S"},
      {"whitetip", "CTL", "Chromebook J41"},  // listed twice: the first row wins
      {"atlas", "Google", "Pixelbook Go"},
  };
  for (const Case& c : cases) {
    // The lookup returns a row index into rows, or -1 when nothing matches.
    int row = LookupCodename(c.product);
    ASSERT_GE(row, 0) << c.product;
    EXPECT_STREQ(rows[row].manufacturer, c.manufacturer) << c.product;
    EXPECT_STREQ(rows[row].model, c.model) << c.product;
  }
  EXPECT_EQ(LookupCodename("Brya"), -1);
}

TEST(VendorTables, NameMakersOrFallBack) {
  // An unknown NVMe id falls back to "VID" and its hex digits (0x1234 gives "VID1234"), an unknown
  // MMC id gives "Unknown", and an unknown memory part prefix gives an empty string.
  EXPECT_EQ(NvmeVendorName(0x144d), "Samsung");
  EXPECT_EQ(NvmeVendorName(0x1234), "VID1234");
  EXPECT_EQ(MmcVendorName(0x15), "Samsung");
  EXPECT_EQ(MmcVendorName(0x99), "Unknown");
  EXPECT_EQ(MemoryMakerByPart("H9CCNNN8GTMLAR"), "Hynix");
  EXPECT_EQ(MemoryMakerByPart("K4E8E304EE"), "Samsung");
  EXPECT_EQ(MemoryMakerByPart("MT53E512"), "Micron");
  EXPECT_EQ(MemoryMakerByPart("XX12"), "");
}

TEST(CpuNormalisers, BreakNamesIntoFamilyModelSpeedAndGeneration) {
  struct Case {
    const char* vendor;
    const char* name;
    const char* family;
    const char* model;
    const char* speed;
    const char* generation;
  } cases[] = {
      {"Intel", "Intel(R) Core(TM) i5-8350U CPU @ 1.70GHz", "Core i5", "8350U", "1.70GHz", "8th Gen"},
      {"Intel", "11th Gen Intel(R) Core(TM) i3-1115G4 @ 3.00GHz", "Core i3", "1115G4", "3.00GHz", "11th Gen"},
      {"Intel", "Intel(R) Core(TM) i7-10610U CPU @ 1.80GHz", "Core i7", "10610U", "1.80GHz", "10th Gen"},
      {"Intel", "Intel(R) Core(TM) Ultra 7 155H", "Ultra 7", "155H", "1.40GHz", "1st Gen"},
      {"Intel", "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", "Xeon Gold", "6130", "2.10GHz", "6th Gen"},
      {"Intel", "Intel(R) Celeron(R) CPU N3060 @ 1.60GHz", "Celeron", "N3060", "1.60GHz", "3rd Gen"},
      {"AMD", "AMD Ryzen 5 3500U with Radeon Vega Mobile Gfx", "Ryzen 5", "3500U", "1.40GHz", ""},
      {"AMD", "AMD Athlon Silver 3050C w/ Radeon Graphics", "Athlon Silver", "3050C", "1.40GHz", ""},
      {"AMD", "AMD EPYC 7502 32-Core Processor", "EPYC", "7502", "1.40GHz", ""},
      {"ARM", "ARMv8 Processor rev 4 (v8l)", "ARMv8", "rev 4 (v8l)", "26.00 BogoMIPS", ""},
  };
  for (const Case& c : cases) {
    std::string log;
    // ARM takes a BogoMIPS fallback and the other vendors take 1.40GHz, which is the speed
    // expected for the Ultra and AMD names.
    std::string fallback = std::string(c.vendor) == "ARM" ? "26.00 BogoMIPS" : "1.40GHz";
    CpuDescription d = NormaliseCpu(c.vendor, c.name, fallback, log);
    EXPECT_EQ(d.family, c.family) << c.name;
    EXPECT_EQ(d.model, c.model) << c.name;
    EXPECT_EQ(d.speed, c.speed) << c.name;
    EXPECT_EQ(d.generation, c.generation) << c.name;
    // Every normalisation writes a log line containing " / ".
    EXPECT_NE(log.find(" / "), std::string::npos);
  }
}

}  // namespace
