// The profile file's layout and reader: every key round-trips through the settings dialect,
// the key order keeps substring lookups on their own lines, and the older keys and the
// values set before every read behave as the clients expect.
#include <gtest/gtest.h>

#include <set>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "profiles/profile_format.h"
#include "profiles/profile_keys.h"
#include "support/temp_folder.h"

namespace {

using PS = ProductSettings;

// Keeps keys whose value can be compared after a round trip. A key qualifies if it is written and
// read, not pinned by kFixedOne, bound to a ProductSettings member, and not the speed action,
// which is checked on its own.
bool Comparable(const ProfileKey& row) {
  return row.Written() && row.Read() && !(row.flags & kFixedOne) && row.type != KeyType::kSpeedAction &&
         !std::holds_alternative<std::monostate>(row.member);
}

// A record whose every key holds a value no other key holds.
ProductSettings DistinctRecord() {
  ProductSettings s;
  // i counts every row, skipped or not, so each value derives from the row's position and no two
  // rows share one. The 7th row gets 1007 as an int, 7.25 as a double, or "v7 x" as a string.
  int i = 0;
  for (const ProfileKey& row : ProfileKeys()) {
    ++i;
    if (!row.Written() || std::holds_alternative<std::monostate>(row.member)) continue;
    switch (row.type) {
      case KeyType::kInt:
        SetKeyValueText(s, row, std::to_string(1000 + i));
        break;
      case KeyType::kUInt64:
        // 5000000000 + i lies above the 32-bit range, so a 64-bit key cut to 32 bits would not
        // compare equal.
        SetKeyValueText(s, row, std::to_string(5000000000ULL + i));
        break;
      case KeyType::kDouble:
        SetKeyValueText(s, row, std::to_string(i) + ".25");
        break;
      case KeyType::kString:
        SetKeyValueText(s, row, "v" + std::to_string(i) + " x");
        break;
      // Other types keep their defaults here; the speed action and report list are set by hand
      // below.
      default:
        break;
    }
  }
  s.min_speed_action = "Fail";
  s.min_speed = 42.5;
  s.autogenerate_report_types = 3;
  s.autogenerate_report[0] = "PDF (Secure)";
  s.autogenerate_report[1] = "CSV File";
  s.autogenerate_report[2] = "XML ERP Export";
  return s;
}

// The value of `row` as the settings dialect reads it from `text`, in KeyValueText form.
std::string ReadWithDialect(const std::string& text, const ProfileKey& row) {
  ProductSettings probe;
  switch (row.type) {
    case KeyType::kInt: {
      int32_t v = 0;
      // The text searched is row.Lookup() rather than row.key, and each lookup must report exactly
      // one value found.
      EXPECT_EQ(GetIniValue(text, row.section, row.Lookup(), v), 1) << row.key;
      return std::to_string(v);
    }
    case KeyType::kUInt64: {
      int64_t v = 0;
      EXPECT_EQ(GetIniValue(text, row.section, row.Lookup(), v), 1) << row.key;
      // The dialect reads into a signed 64-bit value; casting back to unsigned gives the same
      // digits KeyValueText writes, such as 5000000007.
      return std::to_string(static_cast<uint64_t>(v));
    }
    case KeyType::kDouble: {
      double v = 0;
      EXPECT_EQ(GetIniValue(text, row.section, row.Lookup(), v), 1) << row.key;
      // %f prints six decimals, so 7.25 compares as 7.250000, and the test expects KeyValueText to
      // use the same form.
      return FormatText("%f", v);
    }
    default: {
      std::string v;
      EXPECT_EQ(GetIniValue(text, row.section, row.Lookup(), v), 1) << row.key;
      return v;
    }
  }
}

class ProfileFileTest : public TempFolderTest {};

TEST_F(ProfileFileTest, EveryKeyReadsBackWithTheSettingsDialect) {
  ProductSettings written = DistinctRecord();
  // Formats the record, saves it and loads it back with LoadSettingsText, so the dialect reads the
  // file as it exists on disk.
  ASSERT_TRUE(fs::SaveText("distinct.pxe", FormatProductINI(written)));
  std::optional<std::string> text = LoadSettingsText("distinct.pxe");
  ASSERT_TRUE(text.has_value());

  std::set<std::string> values;
  int compared = 0;
  for (const ProfileKey& row : ProfileKeys()) {
    if (!Comparable(row)) continue;
    std::string expected = KeyValueText(written, row);
    // Checks that no two keys share a value. A shared value would let a key that reads another
    // key's line pass unnoticed.
    EXPECT_TRUE(values.insert(expected).second) << row.key << " shares its value with another key";
    EXPECT_EQ(ReadWithDialect(*text, row), expected) << row.section << " " << row.key;
    ++compared;
  }
  // Stops the loop from passing vacuously if Comparable or ProfileKeys filtered out nearly every
  // key.
  EXPECT_GT(compared, 230);

  std::string speed;
  GetIniValue(*text, "[ERASURE]", "MIN_SPEED_ACTION", speed);
  // Word, '<' and speed with six decimals are stored as one value: Fail with 42.5 becomes "Fail <
  // 42.500000".
  EXPECT_EQ(speed, "Fail < 42.500000");
  std::string third;
  GetIniValue(*text, "[POST_ERASURE]", "AUTOGENERATE_REPORT_2", third);
  EXPECT_EQ(third, "XML ERP Export");
}

TEST_F(ProfileFileTest, TheLoaderRestoresEveryWrittenKey) {
  ProductSettings written = DistinctRecord();
  ProductSettings read;
  // Parses the formatted text directly, without going through disk, using default read options.
  ParseProductINI(FormatProductINI(written), read, ProfileReadOptions());
  for (const ProfileKey& row : ProfileKeys()) {
    if (!Comparable(row)) continue;
    EXPECT_EQ(KeyValueText(read, row), KeyValueText(written, row)) << row.key;
  }
  EXPECT_EQ(read.min_speed_action, "Fail");
  EXPECT_DOUBLE_EQ(read.min_speed, 42.5);
  EXPECT_EQ(read.autogenerate_report[1], "CSV File");
  // The label and QR template names go to the clients only; they are never read back.
  EXPECT_EQ(read.label_template, "");
  // Copies over only the four template names, which are never read back. Any other difference then
  // fails the whole-text comparison.
  read.label_template = written.label_template;
  read.system_label_template = written.system_label_template;
  read.qr_template = written.qr_template;
  read.system_qr_template = written.system_qr_template;
  EXPECT_EQ(FormatProductINI(read), FormatProductINI(written));
}

// A key is found by its first occurrence after its section header. Wherever a key's name
// lies inside another line of its section, that line must come after the key's own.
TEST_F(ProfileFileTest, NoKeyIsFoundOnAnEarlierLineExceptPostProcessScript) {
  // captured collects each key b that an earlier key a of the same section would shadow.
  // guarded_pairs counts the same overlaps when a comes after b, which are harmless because b's
  // own line is found first.
  std::set<std::string> captured;
  int guarded_pairs = 0;
  const auto& rows = ProfileKeys();
  for (size_t b = 0; b < rows.size(); ++b) {
    if (!rows[b].Written() || !rows[b].Read() || rows[b].type == KeyType::kReportList) continue;
    for (size_t a = 0; a < rows.size(); ++a) {
      if (a == b || !rows[a].Written() || rows[a].section != rows[b].section) continue;
      // A key written at a padded column is followed by a blank, so the search also covers the key
      // plus one blank, which a Lookup ending in a blank could match.
      std::string line_key = rows[a].key + std::string(rows[a].column > 0 ? 1 : 0, ' ');
      if (line_key.find(rows[b].Lookup()) == std::string::npos && rows[a].key.find(rows[b].Lookup()) == std::string::npos) {
        continue;
      }
      if (a < b) captured.insert(rows[b].key);
      else ++guarded_pairs;
    }
  }
  // POST_PROCESS_SCRIPT is the only key allowed to be shadowed; the next test checks that its
  // lookup still returns the script name.
  EXPECT_EQ(captured, std::set<std::string>{"POST_PROCESS_SCRIPT"});
  EXPECT_GE(guarded_pairs, 3);  // TID before FULL_TID, FILE_MAPPING before FULL_FILE_MAPPING, ...
}

TEST_F(ProfileFileTest, OrderDecidesWhichLineALookupReads) {
  ProductSettings s;
  s.tid = 0;
  s.full_tid = 1;
  s.use_post_process_script = 1;
  s.post_process_script = "after.bat";
  s.comment1 = "FULL_TID";  // a value that holds a key of a later section is harmless
  std::string text = FormatProductINI(s);
  int tid = -1;
  // TID is written before FULL_TID, so the first match after [DEVICE_LIST] is TID's own line and
  // reads 0.
  GetIniValue(text, "[DEVICE_LIST]", "TID", tid);
  EXPECT_EQ(tid, 0);
  std::string script;
  GetIniValue(text, "[POST_ERASURE]", "POST_PROCESS_SCRIPT", script);
  EXPECT_EQ(script, "after.bat");

  // Written the other way round, TID would read FULL_TID's line.
  std::string swapped = "[DEVICE_LIST]\nFULL_TID = 1\nTID = 0\n";
  GetIniValue(swapped, "[DEVICE_LIST]", "TID", tid);
  EXPECT_EQ(tid, 1);

  // Likewise a value that holds a later key's name takes that key's place, which is why
  // the panel refuses such texts.
  s.comment1 = "see PROFILE";
  s.comment2 = "second";
  s.profile = "bench";
  std::string profile;
  GetIniValue(FormatProductINI(s), "[COMMENT]", "PROFILE", profile);
  // The lookup lands on COMMENT1's line, and the test expects comment2's value, second, instead of
  // bench.
  EXPECT_EQ(profile, "second");
}

TEST_F(ProfileFileTest, EveryKeyFitsItsColumn) {
  for (const ProfileKey& row : ProfileKeys()) {
    if (!row.Written()) continue;
    // The name, plus one extra character for report lists, must stay shorter than the column, so
    // padding leaves at least one blank before the equals sign.
    size_t length = row.key.size() + (row.type == KeyType::kReportList ? 1 : 0);
    EXPECT_LT(length, static_cast<size_t>(row.column)) << row.key;
  }
}

struct ReadCase {
  std::string name;
  std::string text;
  std::string key;
  std::string expected;
};

// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadRules, ReadsAsTheClientsDo) {
  const ReadCase& c = GetParam();
  ProductSettings s;
  ParseProductINI(c.text, s, ProfileReadOptions());
  const ProfileKey* row = FindProfileKey(c.key);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(KeyValueText(s, *row), c.expected);
}

// The read rules pinned below: VERIFY_VALUE 0 becomes 10 under method 1 and 1000 under method 0
// unless SPOT_VERIFY supplies a value. VERIFY_RATE 4 gives a target rate of 25 whatever is stored,
// and 0 gives 0. Some keys match only with the blanks the writer puts. Newer names and sections
// win over older ones. Texts are cut to 255, 63 or 31 characters. The lambda names each case by
// its name field, so those names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadRules,
    ::testing::Values(
        ReadCase{"SliceVerifyWithoutValue", "[ERASURE]\nVERIFY_METHOD = 1\nVERIFY_VALUE = 0\n", "VERIFY_VALUE", "10"},
        ReadCase{"SpotVerifyWithoutValue", "[ERASURE]\nVERIFY_METHOD = 0\nVERIFY_VALUE = 0\n", "VERIFY_VALUE", "1000"},
        ReadCase{"SpotVerifyOlderKey", "[ERASURE]\nVERIFY_METHOD = 0\nVERIFY_VALUE = 0\nSPOT_VERIFY = 77\n",
                 "VERIFY_VALUE", "77"},
        ReadCase{"OneDriveInFour", "[POST_ERASURE]\n3RD_PARTY_VERIFY_RATE = 4\n3RD_PARTY_TARGET_RATE = 50\n",
                 "3RD_PARTY_TARGET_RATE", "25"},
        ReadCase{"OneDriveInZero", "[POST_ERASURE]\n3RD_PARTY_VERIFY_RATE = 0\n3RD_PARTY_TARGET_RATE = 50\n",
                 "3RD_PARTY_TARGET_RATE", "0"},
        ReadCase{"TargetRateWithoutOlderKey", "[POST_ERASURE]\n3RD_PARTY_TARGET_RATE = 20\n", "3RD_PARTY_TARGET_RATE",
                 "20"},
        ReadCase{"Location2NeedsABlank", "[DEVICE_LIST]\nLOCATION2= 1\n", "LOCATION2", "0"},
        ReadCase{"Location2WithBlank", "[DEVICE_LIST]\nLOCATION2 = 1\n", "LOCATION2", "1"},
        ReadCase{"PrefixTimestampNeedsABlank", "[LOG]\nPREFIX_TIMESTAMP= 1\n", "PREFIX_TIMESTAMP", "0"},
        ReadCase{"CutlineNeedsFourBlanks", "[PRE_ERASURE]\nSYSTEM_CONDITION_CUTLINE = 3\n", "SYSTEM_CONDITION_CUTLINE",
                 "0"},
        ReadCase{"CutlineWithFourBlanks", "[PRE_ERASURE]\nSYSTEM_CONDITION_CUTLINE    = 3\n",
                 "SYSTEM_CONDITION_CUTLINE", "3"},
        ReadCase{"OlderPrimaryName", "[ERASURE]\nATA_ERASURE_METHOD = \"Old\"\n", "PRIMARY_ERASURE_METHOD", "Old"},
        ReadCase{"PrimaryWinsOverOlderName",
                 "[ERASURE]\nATA_ERASURE_METHOD = \"Old\"\nPRIMARY_ERASURE_METHOD = \"New\"\n",
                 "PRIMARY_ERASURE_METHOD", "New"},
        ReadCase{"RecyclerSectionWins", "[INTERFACE]\nRECYCLER_MODE = 1\n\n[RECYCLER]\nRECYCLER_MODE = 3\n",
                 "RECYCLER_MODE", "3"},
        ReadCase{"RecyclerModeInOlderSection", "[INTERFACE]\nRECYCLER_MODE = 2\n", "RECYCLER_MODE", "2"},
        ReadCase{"PowerdownFromPostErasure", "[POST_ERASURE]\nPOST_PROCESS_POWERDOWN = 1\n", "POST_PROCESS_POWERDOWN",
                 "1"},
        ReadCase{"PowerdownSwitchSectionWins",
                 "[POST_ERASURE]\nPOST_PROCESS_POWERDOWN = 1\n\n[SWITCH_ERASURE]\nPOST_PROCESS_POWERDOWN = 0\n",
                 "POST_PROCESS_POWERDOWN", "0"},
        ReadCase{"EmptyArchiveNameGetsDefault", "[INTERFACE]\nARCHIVE_NAME = \"\"\n", "ARCHIVE_NAME",
                 "Archive_<SYSID>__<YEAR><MONTH><DAY>__<TYPE>"},
        ReadCase{"LogFolderTakesBackslashes", "[INTERFACE]\nDEFAULT_LOG_FOLDER = \"a/b/<YEAR>\"\n",
                 "DEFAULT_LOG_FOLDER", "a\\b\\<YEAR>"},
        ReadCase{"LongCommentIsCut", "[COMMENT]\nCOMMENT1 = \"" + std::string(300, 'c') + "\"\n", "COMMENT1",
                 std::string(255, 'c')},
        ReadCase{"MethodNameIsCut",
                 "[ERASURE]\nPRIMARY_ERASURE_METHOD = "
                 "\"0123456789012345678901234567890123456789012345678901234567890123456789\"\n",
                 "PRIMARY_ERASURE_METHOD", "012345678901234567890123456789012345678901234567890123456789012"},
        ReadCase{"WifiNameIsCut", "[PRE_ERASURE]\nWIFI_SSID = \"0123456789012345678901234567890123\"\n", "WIFI_SSID",
                 "0123456789012345678901234567890"},
        ReadCase{"GenerateSystemInfoSetBeforeRead", "[INTERFACE]\n", "GENERATE_SYSTEM_INFO", "1"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Some members are reset to fixed defaults before every read, so values from a previous record
// cannot survive keys missing from the text. tid is not reset and keeps its 0.
TEST(ProfileReadTest, ValuesSetBeforeEveryReadReplaceTheOldOnes) {
  ProductSettings s;
  s.kelvirant_method = "Other";
  s.monitor_method = "Other";
  s.default_rule = "Old.rul";
  s.run_cpu_test = 2;
  s.external_test3_name = "old test";
  s.comment1 = "old";
  s.makor_filename_type = 1;
  s.rules_filter_file = "x.ini";
  s.archive_folder = "Old";
  s.tid = 0;  // not set before reading: kept
  ParseProductINI("[COMMENT]\n", s, ProfileReadOptions());
  EXPECT_EQ(s.kelvirant_method, "Verify Disk Fully");
  EXPECT_EQ(s.monitor_method, "Audit and Test");
  EXPECT_EQ(s.default_rule, "");
  EXPECT_EQ(s.run_cpu_test, 0);
  EXPECT_EQ(s.external_test3_name, "");
  EXPECT_EQ(s.comment1, "N/A");
  EXPECT_EQ(s.makor_filename_type, 0);
  EXPECT_EQ(s.rules_filter_file, "Rules.ini");
  EXPECT_EQ(s.archive_folder, "Archives");
  EXPECT_EQ(s.tid, 0);
}

TEST(ProfileReadTest, MinimumSpeedActionSplitsIntoWordAndSpeed) {
  ProductSettings s;
  // The quoted value is split at '<' into the action word and a double.
  ParseProductINI("[ERASURE]\nMIN_SPEED_ACTION = \"Abort < 20.000000\"\n", s, ProfileReadOptions());
  EXPECT_EQ(s.min_speed_action, "Abort");
  EXPECT_DOUBLE_EQ(s.min_speed, 20.0);
}

// With read_printer false the PRINTER section is ignored. The second parse, on the same record,
// fills both printers.
TEST(ProfileReadTest, PrinterIsReadOnlyWhenAsked) {
  const char* text = "[PRINTER]\nLABEL = \"Zebra\"\nPAGE = \"Laser\"\n";
  ProductSettings s;
  ProfileReadOptions options;
  options.read_printer = false;
  ParseProductINI(text, s, options);
  EXPECT_EQ(s.label_printer, "");
  options.read_printer = true;
  ParseProductINI(text, s, options);
  EXPECT_EQ(s.label_printer, "Zebra");
  EXPECT_EQ(s.page_printer, "Laser");
}

// PHYSICAL_INTERFACE_ACTIVE 2 is written as 1. A double quote becomes a single quote, and CR and
// LF each become a blank, so "\r\n" turns into two blanks. Older keys such as SPOT_VERIFY are
// never written.
TEST(ProfileWriteTest, WrittenFormsOfSpecialValues) {
  ProductSettings s;
  s.physical_interface_active = 2;
  s.comment1 = "17\" LCD\r\nline";
  std::string text = FormatProductINI(s);
  EXPECT_NE(text.find("PHYSICAL_INTERFACE_ACTIVE   = 1\n"), std::string::npos);
  EXPECT_NE(text.find("COMMENT1    = \"17' LCD  line\"\n"), std::string::npos);
  EXPECT_EQ(text.find("SHOW_PARTITIONED_DISKS"), std::string::npos);
  EXPECT_EQ(text.find("POST_SYSHEALTH"), std::string::npos);
  EXPECT_EQ(text.find("SPOT_VERIFY"), std::string::npos);
}

}  // namespace
