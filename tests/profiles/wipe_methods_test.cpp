// Wipe methods: reading one stored file, the marks of its passes, the table's order with its
// separator and built-in methods, and the method lists before any rule file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "profiles/wipe_builtin.h"
#include "profiles/wipe_loader.h"
#include "profiles/wipe_table.h"
#include "wipe_fixture.h"

namespace {

using Titles = std::vector<std::string>;

// Collects the titles of every entry, including the separator and the built-in methods past count;
// callers resize to count when they want only the loaded part.
Titles TableTitles() {
  Titles titles;
  for (const WipeMethod& m : GetWipeTable()->methods) titles.push_back(m.title);
  return titles;
}

// VERIFY and unknown types give write kind 0, secure-erase types give 2 and set secure, FORMAT and
// crypto format give 2 without secure, and WRITE kinds give 1. A method with only kind-0 passes is
// verify-only and not erasing, while one with no passes counts as erasing.
TEST(WipeMethodMarks, FollowThePassTypes) {
  struct Case {
    std::vector<PassTypes> passes;
    bool secure, erasing, verify_only;
    std::vector<int> write_kinds;
  } cases[] = {
      {{{"VERIFY", "COMPARE_RANGE"}, {"VERIFY", "0"}}, false, false, true, {0, 0}},
      {{{"SECURE_ERASE_ENHANCED", "N/A"}}, true, true, false, {2}},
      {{{"ATA_SECURE_AUTO", "N/A"}, {"VERIFY", "COMPARE_RANGE"}}, true, true, false, {2, 0}},
      {{{"FORMAT", "N/A"}}, false, true, false, {2}},
      {{{"NVME_FORMAT_CRYPTO", "N/A"}}, false, true, false, {2}},
      {{{"WRITE", "CONSTANT"}, {"VERIFY", "COMPARE_RANGE"}}, false, true, false, {1, 0}},
      {{{"FAUX_WRITE", "RANDOM"}}, false, true, false, {1}},
      {{{"write", "CONSTANT"}}, false, false, true, {0}},  // types match with exact case
      {{}, false, true, false, {}},
  };
  for (const Case& c : cases) {
    WipeMethod m;
    // WipeText writes PASSES from the vector's size, so the parsed pass count must equal the
    // expected write_kinds size.
    ParseWipeMethod(WipeText("M", c.passes), m);
    // The cases have no names, so failures are labelled with the first pass type.
    SCOPED_TRACE(c.passes.empty() ? "no passes" : c.passes[0].first);
    EXPECT_EQ(m.secure, c.secure);
    EXPECT_EQ(m.erasing, c.erasing);
    EXPECT_EQ(m.verify_only, c.verify_only);
    ASSERT_EQ(m.passes.size(), c.write_kinds.size());
    for (size_t n = 0; n < m.passes.size(); ++n) {
      EXPECT_EQ(m.passes[n].write_kind, c.write_kinds[n]);
      // The verify flag needs the exact type "VERIFY", so the lower-case "write" pass is kind 0
      // but not verify.
      EXPECT_EQ(m.passes[n].verify, c.passes[n].first == "VERIFY");
    }
  }
}

// LF line ends, a title padded with blanks and dots, a range end wider than 32 bits, and a VERIFY
// pass with pattern type "0".
TEST(WipeMethodFile, ReadsEveryKeyOfAPass) {
  const std::string text =
      "[GENERAL]\nTITLE = \"  .Quick Check.  \"\nDESCRIPTION = \"two passes\"\nPASSES = 2\n"
      "[PASS_0]\nTYPE = \"WRITE\"\nRANGE_START = 0x10\nRANGE_END = 0xFFFFFFFFF\nPOINTS = 12\nPERCENT = 50\n"
      "PATTERN_TYPE = \"CONSTANT\"\nPATTERN_VALUE = \"A5\"\nHASHLOG_ONLY = 1\n"
      "[PASS_1]\nTYPE = \"VERIFY\"\nPATTERN_TYPE = \"0\"\nPATTERN_VALUE = \"N/A\"\n";
  WipeMethod m;
  EXPECT_EQ(ParseWipeMethod(text, m), 2);
  // Blanks and the dots at both ends are stripped: "  .Quick Check.  " becomes "Quick Check".
  EXPECT_EQ(m.title, "Quick Check");
  EXPECT_EQ(m.description, "two passes");
  ASSERT_EQ(m.passes.size(), 2u);
  const WipePass& w = m.passes[0];
  EXPECT_EQ(w.range_start, 0x10);
  // 0xFFFFFFFFF needs 36 bits, so the hex range end must be read into a 64-bit value and not cut
  // to 32 bits.
  EXPECT_EQ(w.range_end, 0xFFFFFFFFFll);
  EXPECT_EQ(w.points, 12);
  EXPECT_EQ(w.percent, 50);
  EXPECT_EQ(w.pattern_value, "A5");
  EXPECT_EQ(w.hashlog_only, 1);
  EXPECT_TRUE(w.constant);
  // A pattern type of "0" on this verify pass reads as LAST_XFER, and only the first pass's
  // CONSTANT sets constant.
  EXPECT_EQ(m.passes[1].pattern_type, "LAST_XFER");
  EXPECT_FALSE(m.passes[1].constant);
}

TEST(WipeMethodFile, PassesAndTextsStayWithinTheirBounds) {
  struct Case {
    std::string passes;
    size_t kept;
  } cases[] = {{"64", 64}, {"65", 64}, {"2147483647", 64}, {"-1", 0}, {"-2147483648", 0}, {"junk", 0}};
  for (const Case& c : cases) {
    WipeMethod m;
    ParseWipeMethod("[GENERAL]\nPASSES = " + c.passes + "\n[PASS_63]\nTYPE = \"WRITE\"\n", m);
    EXPECT_EQ(m.passes.size(), c.kept) << c.passes;
  }
  WipeMethod m;
  ParseWipeMethod("[GENERAL]\nTITLE = \"" + std::string(150, 'T') + "\"\nDESCRIPTION = \"" + std::string(3000, 'D') +
                      "\"\n",
                  m);
  // The title is cut to kWipeTitleCapacity characters and the description to
  // kWipeDescriptionCapacity.
  EXPECT_EQ(m.title, std::string(kWipeTitleCapacity, 'T'));
  EXPECT_EQ(m.description, std::string(kWipeDescriptionCapacity, 'D'));
}

TEST(WipeMethodFile, StoredTextLosesItsLastByteAndReadsLikeTheClients) {
  // The text is unscrambled, its last byte dropped and CRLF turned into LF, so "A\r\nB\n!" gives
  // "A\nB\n". A NUL ends the text, so "AB\0CD!" gives "AB", and empty input gives empty text.
  EXPECT_EQ(WipeFileText(ScrambleBytes("A\r\nB\n!")), "A\nB\n");
  EXPECT_EQ(WipeFileText(ScrambleBytes(std::string("AB\0CD!", 6))), "AB");
  EXPECT_EQ(WipeFileText(""), "");
}

TEST(WipeBuiltIns, TitlesAndPasses) {
  struct Row {
    const char* title;
    // Rows follow the order BuiltInWipeMethods returns; each pass adds its three parts and a
    // trailing blank, so the joined string must match exactly.
    const char* passes;  // type/pattern type/pattern value, one per pass
  } rows[] = {
      {"NIST 800-88 rev1 Clear (1x)", "WRITE/CONSTANT/00 VERIFY/COMPARE_RANGE/N/A "},
      {"NIST 800-88 rev1 Clear (3x)", "WRITE/CONSTANT/FF WRITE/RANDOM/N/A WRITE/CONSTANT/00 VERIFY/COMPARE_RANGE/N/A "},
      {"NIST 800-88 rev1 Clear (5x)",
       "WRITE/RANDOM/N/A WRITE/CONSTANT/FF WRITE/RANDOM/N/A WRITE/RANDOM/N/A WRITE/CONSTANT/00 "
       "VERIFY/COMPARE_RANGE/N/A "},
      {"NIST 800-88 rev1 Clear (7x)",
       "WRITE/RANDOM/N/A WRITE/CONSTANT/FF WRITE/RANDOM/N/A WRITE/RANDOM/N/A WRITE/CONSTANT/4B WRITE/CONSTANT/B4 "
       "WRITE/CONSTANT/00 VERIFY/COMPARE_RANGE/N/A "},
      {"NIST 800-88 rev1 Clear (Switch)", "WRITE/CONSTANT/00 "},
      {"NIST 800-88 rev1 Purge", "WRITE/CONSTANT/00 "},
  };
  std::vector<WipeMethod> methods = BuiltInWipeMethods();
  ASSERT_EQ(methods.size(), std::size(rows));
  for (size_t i = 0; i < methods.size(); ++i) {
    const WipeMethod& m = methods[i];
    EXPECT_EQ(m.title, rows[i].title);
    std::string passes;
    for (const WipePass& p : m.passes) {
      passes += p.type + "/" + p.pattern_type + "/" + p.pattern_value + " ";
      // The pass marks must match what parsing a file with these types and patterns would set.
      EXPECT_EQ(p.hashlog_only, 1);
      EXPECT_EQ(p.write_kind, p.type == "WRITE" ? 1 : 0);
      EXPECT_EQ(p.verify, p.type == "VERIFY");
      EXPECT_EQ(p.constant, p.pattern_type == "CONSTANT");
    }
    EXPECT_EQ(passes, rows[i].passes) << m.title;
    EXPECT_TRUE(m.erasing);
    EXPECT_FALSE(m.secure);
    // Only the last two rows, Switch and Purge, have the page 27 and factory-default wording in
    // their descriptions.
    bool is_switch = i >= 4;
    EXPECT_EQ(m.description.find("page 27") != std::string::npos, is_switch) << m.title;
    EXPECT_EQ(m.description.find("factory default settings") != std::string::npos, is_switch) << m.title;
  }
}

class WipeTableTest : public WipeTest {};

TEST_F(WipeTableTest, PreferredTitlesComeFirstThenTheSeparatorThenTheRestInFileOrder) {
  WriteMethod("a_custom.wipe", "Custom Zero", kWrites);
  WriteMethod("b_verify.WIPE", "Verify Disk", kVerifies);
  WriteMethod("c_clear.wipe", "NIST 800-88 rev1 Clear", kWrites);
  WriteMethod("d_purge.wipe", "NIST 800-88 rev1 Purge", kSecure);
  WriteMethod("e_clear_again.wipe", "NIST 800-88 rev1 Clear", kWrites);
  WriteMethod("f_fully.wipe", "Verify Disk Fully", kVerifies);
  WriteMethod("BlockErase.wipe", "Block Erase", kSecure);
  WriteMethod("CryptoScramble.wipe", "Crypto Scramble", kSecure);
  WriteMethod("notes.txt", "Not A Method", kWrites);
  // Preferred titles take fixed slots in a fixed order, whatever their file order. Only the first
  // Clear file takes its slot, and the repeat goes with the rest in file order after the
  // separator. The upper-case .WIPE file loads, notes.txt does not, and the Block Erase and Crypto
  // Scramble files are not in the table.
  LoadCustomPasses();

  auto table = GetWipeTable();
  Titles counted = TableTitles();
  counted.resize(table->count);
  EXPECT_EQ(counted, (Titles{"NIST 800-88 rev1 Purge", "NIST 800-88 rev1 Clear", "Verify Disk Fully", "Verify Disk",
                             " ", "Custom Zero", "NIST 800-88 rev1 Clear"}));
  // Paths are the override folder plus "wipe\" and the file name, which shows that c_clear took
  // the preferred slot and e_clear_again stayed with the rest.
  EXPECT_EQ(table->methods[1].path, State().override_folder + "wipe\\c_clear.wipe");
  EXPECT_EQ(table->methods[6].path, State().override_folder + "wipe\\e_clear_again.wipe");
  // The six built-in methods follow the counted entries, beginning with the 1x clear.
  ASSERT_EQ(table->methods.size(), table->count + 6);
  EXPECT_EQ(table->methods[table->count].title, "NIST 800-88 rev1 Clear (1x)");

  // Before any rule file every loaded method may erase and every verify-only one may verify;
  // the separator, the built-in methods and a repeated title are not offered.
  EXPECT_EQ(ErasureMethodList(), (Titles{"NIST 800-88 rev1 Purge", "NIST 800-88 rev1 Clear", "Verify Disk Fully",
                                         "Verify Disk", "Custom Zero"}));
  // Only the kVerifies methods are verify-only, so the verification list holds just those two, in
  // table order.
  EXPECT_EQ(VerificationMethodList(), (Titles{"Verify Disk Fully", "Verify Disk"}));
}

// With no preferred title the separator is entry 0, and count includes it: one file gives 2.
TEST_F(WipeTableTest, TheSeparatorStandsFirstWithoutPreferredTitles) {
  WriteMethod("one.wipe", "Zero Fill", kWrites);
  LoadCustomPasses();
  EXPECT_EQ(GetWipeTable()->count, 2u);
  EXPECT_EQ(TableTitles()[0], " ");
  EXPECT_EQ(TableTitles()[1], "Zero Fill");
}

TEST_F(WipeTableTest, BadFilesAreLoggedAndLoadWithinBounds) {
  WriteFile("MERVO_override/wipe/empty.wipe", "");
  // The symlink points at a file that does not exist, so the open fails.
  ASSERT_EQ(symlink("nowhere.wipe", (folder_ + "/MERVO_override/wipe/broken.wipe").c_str()), 0);
  WriteWipe("huge.wipe", "[GENERAL]\r\nTITLE = \"Huge\"\r\nPASSES = 99999999\r\n[PASS_0]\r\nTYPE = \"WRITE\"\r\n");
  WriteWipe("negative.wipe", "[GENERAL]\r\nTITLE = \"Negative\"\r\nPASSES = -7\r\n");
  std::string binary;
  // 4096 unscrambled bytes from a fixed formula; they load as a method with an empty title.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 167 + 13) & 0xFF));
  WriteFile("MERVO_override/wipe/binary.wipe", binary);
  // Neither a FIFO nor a device is waited on or read without end; a file past 64 KiB is refused.
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/wipe/pipe.wipe").c_str(), 0600), 0);
  // Reading /dev/zero would never reach an end.
  ASSERT_EQ(symlink("/dev/zero", (folder_ + "/MERVO_override/wipe/zero.wipe").c_str()), 0);
  const std::string big = "[GENERAL]\r\nTITLE = \"Big\"\r\nPASSES = 0\r\n";
  // With its 0x1A end byte the stored file is 64 KiB + 1, just past the limit.
  WriteWipe("big.wipe", big + std::string(64 * 1024 - big.size(), ' '));  // one byte more with its end mark
  LoadCustomPasses();

  auto table = GetWipeTable();
  ASSERT_EQ(table->count, 4u);  // separator, binary (no title), Huge, Negative
  EXPECT_EQ(table->methods[2].title, "Huge");
  // PASSES = 99999999 is held to 64 passes although only PASS_0 is written.
  EXPECT_EQ(table->methods[2].passes.size(), 64u);
  EXPECT_EQ(table->methods[3].title, "Negative");
  EXPECT_TRUE(table->methods[3].passes.empty());
  // A method with no passes still counts as erasing, as in the marks cases above.
  EXPECT_TRUE(table->methods[3].erasing);
  EXPECT_EQ(ErasureMethodList(), (Titles{"Huge", "Negative"}));  // an empty title is never offered

  // An empty file is logged as having no size; a broken link, FIFO, device or oversized file is
  // logged as not readable.
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("Could not get size of file: " + State().override_folder + "wipe\\empty.wipe\n"),
            std::string::npos);
  EXPECT_NE(log.find("Could not open/read file: " + State().override_folder + "wipe\\broken.wipe\n"),
            std::string::npos);
  for (const char* refused : {"pipe.wipe", "zero.wipe", "big.wipe"}) {
    EXPECT_NE(log.find("Could not open/read file: " + State().override_folder + "wipe\\" + refused + "\n"),
              std::string::npos)
        << refused;
  }
  EXPECT_NE(log.find("PASSES = 99999999 held to 64"), std::string::npos);
  EXPECT_NE(log.find("PASSES = -7 held to 0"), std::string::npos);
  // The three loaded files binary, Huge and Negative; the separator that makes count 4 is not
  // counted.
  EXPECT_NE(log.find("TotalPassStructures = 3\n"), std::string::npos);
  EXPECT_EQ(ReadFile("MERVO_override/wipe/binary.wipe"), binary);  // loading never rewrites
}

TEST_F(WipeTableTest, WithoutAnOverrideFolderTheTableIsEmpty) {
  WriteMethod("one.wipe", "Zero Fill", kWrites);
  LoadCustomPasses();
  ASSERT_FALSE(GetWipeTable()->methods.empty());
  // With the override folder cleared, the next load leaves the table fully empty, including the
  // built-in methods.
  State().override_folder.clear();
  LoadCustomPasses();
  EXPECT_TRUE(GetWipeTable()->methods.empty());
  EXPECT_EQ(GetWipeTable()->count, 0u);
  EXPECT_TRUE(ErasureMethodList().empty());
}

// Readers on other threads always see a whole table: the counted entries, then all six
// built-in methods, whichever load they catch.
TEST_F(WipeTableTest, ReadersNeverSeeHalfATable) {
  // Twenty files plus the separator make the count of 21 checked at the end.
  for (int i = 0; i < 20; ++i) WriteMethod("m" + std::to_string(i) + ".wipe", "M" + std::to_string(i), kWrites);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      auto table = GetWipeTable();
      // An empty table is allowed here; any other snapshot with a different size from count + 6
      // counts as torn.
      if (!table->methods.empty() && table->methods.size() != table->count + 6) ++torn;
      // Builds the erasure list from the table while the loads run, so the list code is also
      // exercised during reloads.
      ErasureMethodList();
    }
  });
  for (int i = 0; i < 30; ++i) LoadCustomPasses();
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(GetWipeTable()->count, 21u);
}

}  // namespace
