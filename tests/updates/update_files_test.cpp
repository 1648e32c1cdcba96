// The update service's own file formats and its decision, without a network: package
// headers, the comparison rule, "config\Updates.ini" (read and the ignore list saved) and
// sha256sum lists.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/byte_rotation.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "support/temp_folder.h"
#include "updates/compare_file.h"
#include "updates/update_checksums.h"
#include "updates/update_header.h"
#include "updates/updates_settings.h"

namespace {

// A package header as stored: "ZPX4", the text from byte 4, padded to 128 bytes, rotated.
std::string StoredHeader(const std::string& text, char pad = '\0') {
  // The mark fills bytes 0 to 3 and the text starts at byte 4. The padding is added before
  // ScrambleBytes runs, so the whole header, padding included, is rotated, and a parser must
  // unrotate all of it before reading the mark.
  std::string plain = "ZPX4" + text;
  plain.resize(kUpdateHeaderSize, pad);
  return ScrambleBytes(plain);
}

// Wraps ParseUpdateHeader: it passes the raw bytes and their length and reports success through
// `found`. It returns whatever version was left, so a failed parse can be checked for a version
// still at zeros with empty text.
UpdateVersion Parse(const std::string& bytes, bool& found) {
  UpdateVersion version;
  found = ParseUpdateHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), version);
  return version;
}

// On every failing case the expected version is 0.0.0 with empty text, so the parser must not
// leave fields partly filled when it rejects a header.
TEST(UpdateHeaderTest, VersionsComeFromTheRotatedHeaderOnly) {
  // This header has the right mark and layout but is never scrambled, so the "not rotated" case
  // shows the mark is looked for only in the unrotated bytes.
  std::string plain_header = "ZPX4" + std::string("1000 14.2.0 7 9 HBwin");
  plain_header.resize(kUpdateHeaderSize, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
    int major, minor, build;
  };
  // "more bytes after the header" shows that only the first kUpdateHeaderSize bytes are read. "one
  // byte short" passes one byte too few and fails. "another mark" puts a rotated "ZPX3" in bytes 0
  // to 3. A name padded with 'N' to the end leaves no terminator, yet the version still parses.
  const Case cases[] = {
      {"whole header", StoredHeader("123456 14.2.0 1 2 HBwin.upd"), true, 14, 2, 0},
      {"more bytes after the header", StoredHeader("5 3.10.99 0 0 x") + "rest of the package", true, 3, 10, 99},
      {"only size and version", StoredHeader("5 1.2.3"), true, 1, 2, 3},
      {"a name that fills the header, no terminator", StoredHeader("5 2.0.1 0 0 ", 'N'), true, 2, 0, 1},
      {"one byte short", StoredHeader("5 1.2.3 0 0 x").substr(0, kUpdateHeaderSize - 1), false, 0, 0, 0},
      {"not rotated", plain_header, false, 0, 0, 0},
      {"another mark", StoredHeader("").replace(0, 4, ScrambleBytes("ZPX3")), false, 0, 0, 0},
      {"no version", StoredHeader("5 fourteen"), false, 0, 0, 0},
      {"empty", "", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    bool found = false;
    UpdateVersion v = Parse(c.bytes, found);
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(v.major, c.major) << c.what;
    EXPECT_EQ(v.minor, c.minor) << c.what;
    EXPECT_EQ(v.build, c.build) << c.what;
    // The text form is rebuilt from the three numbers, so 3, 10 and 99 must read "3.10.99". A
    // failed parse must leave the text empty.
    EXPECT_EQ(v.text, c.found ? FormatText("%d.%d.%d", c.major, c.minor, c.build) : "") << c.what;
  }
}

// LoadUpdatesSettings runs once the temp folder is in place and again after it is torn down, so
// the settings in force come from the test's own folder and are not carried into the next test.
class UpdateFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    LoadUpdatesSettings();
  }
  void TearDown() override {
    TempFolderTest::TearDown();
    LoadUpdatesSettings();
  }
};

TEST_F(UpdateFilesTest, LocalPackagesAreReadFromTheirFirstBytes) {
  // HBwin.upd has a whole header followed by 5000 more bytes. short.upd keeps only 100 bytes of
  // the header.
  WriteFile("updates/HBwin.upd", StoredHeader("99 14.1.9 0 0 HBwin") + std::string(5000, 'p'));
  WriteFile("updates/short.upd", StoredHeader("99 14.1.9 0 0 HBwin").substr(0, 100));
  UpdateVersion v;
  // The file was written with a forward slash, but FindUpdateBytes is given a backslash path, and
  // the test expects it to find the file.
  EXPECT_EQ(FindUpdateBytes("updates\\HBwin.upd", v), 1);
  EXPECT_EQ(v.text, "14.1.9");
  // A header cut short and a missing file both give 0, and neither of them writes "Not a UPD
  // file." to the log.
  EXPECT_EQ(FindUpdateBytes("updates\\short.upd", v), 0);
  EXPECT_EQ(FindUpdateBytes("updates\\missing.upd", v), 0);
  EXPECT_EQ(ReadFile("HBserver.log").find("Not a UPD file."), std::string::npos);
  // The .exe name is refused with 0. It also resets v.text from the earlier "14.1.9" to empty, and
  // it is the only call here that logs "Not a UPD file.".
  EXPECT_EQ(FindUpdateBytes("updates\\HBwin.exe", v), 0);
  EXPECT_EQ(v.text, "");
  EXPECT_NE(ReadFile("HBserver.log").find("Not a UPD file.\n"), std::string::npos);
}

TEST(CompareDecisionTest, TheRuleOfTheComparison) {
  // A fixed base time. The cases shift it by a number of seconds.
  const std::time_t t = 1700000000;
  struct Case {
    const char* what;
    ComparedFacts facts;
    int newer;
  };
  // Builds the facts for a plain file. `exists` false stands for a file with no local copy.
  auto facts = [&](bool exists, std::time_t local_time, int64_t local_size, std::time_t web_time, int64_t web_size) {
    ComparedFacts f;
    f.local_exists = exists;
    f.local_time = local_time;
    f.local_size = local_size;
    f.web_time = web_time;
    f.web_size = web_size;
    return f;
  };
  // A package case with local time t and sizes 5000 and 6000. The versions are given in
  // VersionNumber's packed form, as 140200 for 14.2.0 and 140109 for 14.1.9.
  auto package = [&](int local_version, int web_version, std::time_t web_time) {
    ComparedFacts f = facts(true, t, 5000, web_time, 6000);
    f.package = true;
    f.local_version = local_version;
    f.web_version = web_version;
    return f;
  };
  // With no local copy, the web copy is newer only when its size counts;
  // WebSizeForComparison(1500) is 0, so that case is not newer. A local copy that is not older
  // than the web copy wins. At the same size, the web copy must be at least 20,000 s later; 19,999
  // s is not enough. A different size needs only a later time. A web time of 0 never wins.
  // Packages with both versions go by version even against the dates, and a local version of 0
  // falls back to the date.
  const Case cases[] = {
      {"no local file, a web size", facts(false, 0, 0, t, 5000), 1},
      {"no local file, a small web file", facts(false, 0, 0, t, WebSizeForComparison(1500)), 0},
      {"local file not older", facts(true, t, 5000, t, 9000), 0},
      {"local file newer", facts(true, t + 10, 5000, t, 9000), 0},
      {"same size, 5 hours", facts(true, t, 5000, t + 18000, 5000), 0},
      {"same size, 19,999 s", facts(true, t, 5000, t + 19999, 5000), 0},
      {"same size, 20,000 s", facts(true, t, 5000, t + 20000, 5000), 1},
      {"same size, 6 hours", facts(true, t, 5000, t + 21600, 5000), 1},
      {"other size, a minute", facts(true, t, 5000, t + 60, 5001), 1},
      {"no Last-Modified", facts(true, t, 5000, 0, 5001), 0},
      {"package 14.2.0 here, 14.1.9 on the web, newer by date", package(140200, 140109, t + 90000), 0},
      {"package 14.1.9 here, 14.2.0 on the web", package(140109, 140200, t - 90000), 1},
      {"package with the same version", package(140200, 140200, t + 90000), 0},
      {"package without a local version goes by date", package(0, 140200, t + 90000), 1},
  };
  // WebCopyIsNewer returns an int, expected to be 1 or 0 here.
  for (const Case& c : cases) EXPECT_EQ(WebCopyIsNewer(c.facts), c.newer) << c.what;

  // Major 14, minor 2, build 0 packs to 140200.
  UpdateVersion v;
  v.major = 14;
  v.minor = 2;
  v.build = 0;
  EXPECT_EQ(VersionNumber(v), 140200);
  // With major 0 the result is 0 even though minor is still 2, so 0 stands for "no version" in the
  // package cases.
  v.major = 0;
  EXPECT_EQ(VersionNumber(v), 0);

  // Sizes below 2000, negative ones included, count as 0, while 2000 itself is kept.
  EXPECT_EQ(WebSizeForComparison(-1), 0);
  EXPECT_EQ(WebSizeForComparison(1999), 0);
  EXPECT_EQ(WebSizeForComparison(2000), 2000);
}

TEST(CompareDecisionTest, LastModifiedReadsAsUtc) {
  std::tm utc{};
  utc.tm_year = 2025 - 1900;
  utc.tm_mon = 2;
  utc.tm_mday = 12;
  utc.tm_hour = 10;
  utc.tm_min = 7;
  // The expected time comes from timegm and has its seconds left at 0. The parse must therefore
  // read the date as UTC and drop the ":59", and the second form, with a full weekday, a lowercase
  // month and no seconds, must give the same time.
  const std::time_t expected = timegm(&utc);
  EXPECT_EQ(ParseLastModified("Wed, 12 Mar 2025 10:07:59 GMT"), expected);
  EXPECT_EQ(ParseLastModified("Wednesday, 12 mar 2025 10:07 GMT"), expected);
  // Each bad form gives 0: an empty string, a date with no time, an unknown month, day 32, hour 24
  // and a bare number.
  for (const char* bad : {"", "Wed, 12 Mar 2025", "Wed, 12 Foo 2025 10:07:59 GMT", "Wed, 32 Mar 2025 10:07:00 GMT",
                          "Wed, 12 Mar 2025 24:00:00 GMT", "1741774079"}) {
    EXPECT_EQ(ParseLastModified(bad), 0) << bad;
  }
}

// A lowercase 64-character digest. The ini below holds an uppercase 'A' digest and expects this
// one back, so digests are lower-cased when read.
const std::string kDigest(64, 'a');

TEST_F(UpdateFilesTest, UpdatesIniRows) {
  // COUNT says 23, but the expected rows end at file20.bin, so rows 21 to 23 are not used.
  std::string text = "[FILES]\r\nCOUNT = 23\r\n";
  for (int n = 1; n <= 23; ++n) {
    text += FormatText("Name_%02d = \"file%d.bin\"\r\n", n, n);
    // Only row 3 has a download path containing "Linux". That row is dropped and "Removing Linux
    // from downloads" is logged, which leaves 19 rows and makes rows[2] file4.bin.
    text += FormatText("Download_%02d = \"http://dl.example/%s/file%d.bin\"\r\n", n, n == 3 ? "Linux" : "software", n);
    // Only row 1 has a Display and a SHA256 key. The other rows show their Name as the display, as
    // file2.bin does, and have an empty digest.
    if (n == 1) text += "Display_01 = \"Driver Pack One\"\r\nSHA256_01 = \"" + std::string(64, 'A') + "\"\r\n";
    text += FormatText("Local_%02d = \"extras\\row%d\"\r\n", n, n);
  }
  text += "[IGNORE_UPDATE]\r\nCOUNT = 2\r\nFILE_1 = \"boot_10_x64.wim\"\r\nFILE_2 = \"Driver Pack One\"\r\n";
  UpdatesSettings s = ParseUpdatesSettings(text);
  ASSERT_EQ(s.rows.size(), 19u);  // 20 used, the Linux one blanked
  EXPECT_EQ(s.rows[0].name, "file1.bin");
  EXPECT_EQ(s.rows[0].download, "http://dl.example/software/file1.bin");
  EXPECT_EQ(s.rows[0].display, "Driver Pack One");
  EXPECT_EQ(s.rows[0].local, "extras\\row1");
  EXPECT_EQ(s.rows[0].sha256, kDigest);
  EXPECT_EQ(s.rows[1].display, "file2.bin");
  EXPECT_EQ(s.rows[1].sha256, "");
  EXPECT_EQ(s.rows[2].name, "file4.bin");
  EXPECT_EQ(s.rows.back().name, "file20.bin");
  EXPECT_EQ(s.ignored, (std::vector<std::string>{"boot_10_x64.wim", "Driver Pack One"}));
  EXPECT_NE(ReadFile("HBserver.log").find("Removing Linux from downloads\n"), std::string::npos);

  // An empty text gives no rows. A COUNT of 5 with only FILE_1 present yields just "x", so missing
  // entries are skipped rather than kept as empty names.
  EXPECT_TRUE(ParseUpdatesSettings("").rows.empty());
  EXPECT_TRUE(ParseUpdatesSettings("[IGNORE_UPDATE]\nCOUNT = 5\nFILE_1 = \"x\"\n").ignored ==
              std::vector<std::string>{"x"});
}

TEST_F(UpdateFilesTest, SavingTheIgnoreListKeepsEveryOtherLine) {
  // The comment line and the unknown VENDOR_NOTE key must come back byte for byte after the save.
  const std::string before = "; kept as written\r\n[FILES]\r\nCOUNT = 1\r\nName_01 = \"a.bin\"\r\n"
                              "Download_01 = \"http://dl.example/software/a.bin\"\r\nSHA256_01 = \"" + kDigest +
                              "\"\r\nVENDOR_NOTE = x\r\n";
  // This part uses LF line ends and has no final line end, and it must be kept as it is.
  const std::string after = "[OTHER]\nkey = 1\nlast line without an end";
  // The blank line after FILE_1 belongs to the old section; as the expected text shows, the save
  // drops it with the section.
  WriteFile("config/Updates.ini", before + "[IGNORE_UPDATE]\r\nCOUNT = 1\r\nFILE_1 = \"old\"\r\n\r\n" + after);
  LoadUpdatesSettings();
  ASSERT_EQ(GetUpdatesSettings().ignored, std::vector<std::string>{"old"});

  // A double quote inside a name is written to the file as a single quote. The list in memory
  // keeps the double quote until the file is read again.
  ASSERT_TRUE(SaveIgnoredUpdates({"boot_10_x64.wim", "Driver \"Pack\""}));
  const std::string section = "[IGNORE_UPDATE]\r\nCOUNT = 2\r\nFILE_1 = \"boot_10_x64.wim\"\r\nFILE_2 = \"Driver 'Pack'\"\r\n";
  EXPECT_EQ(ReadFile("config/Updates.ini"), before + section + after);
  EXPECT_EQ(GetUpdatesSettings().ignored, (std::vector<std::string>{"boot_10_x64.wim", "Driver \"Pack\""}));
  LoadUpdatesSettings();
  EXPECT_EQ(GetUpdatesSettings().ignored, (std::vector<std::string>{"boot_10_x64.wim", "Driver 'Pack'"}));
  EXPECT_EQ(GetUpdatesSettings().rows.at(0).sha256, kDigest);

  // Cleared, the section stays with a count of 0.
  ASSERT_TRUE(SaveIgnoredUpdates({}));
  // An empty list still writes the section header and "COUNT = 0", with no FILE_ lines.
  EXPECT_EQ(ReadFile("config/Updates.ini"), before + "[IGNORE_UPDATE]\r\nCOUNT = 0\r\n" + after);

  // A file without the section gets it at its end; a missing file is made.
  WriteFile("config/Updates.ini", "[FILES]\nCOUNT = 0");
  ASSERT_TRUE(SaveIgnoredUpdates({"x"}));
  // The old text is kept as written, LF included. A CRLF is added before the new section because
  // the old text had no final line end.
  EXPECT_EQ(ReadFile("config/Updates.ini"), "[FILES]\nCOUNT = 0\r\n[IGNORE_UPDATE]\r\nCOUNT = 1\r\nFILE_1 = \"x\"\r\n");
  ::unlink("config/Updates.ini");
  ASSERT_TRUE(SaveIgnoredUpdates({"y"}));
  EXPECT_EQ(ReadFile("config/Updates.ini"), "[IGNORE_UPDATE]\r\nCOUNT = 1\r\nFILE_1 = \"y\"\r\n");

  // A file that cannot be read is not overwritten, and the list in force stays.
  ::unlink("config/Updates.ini");
  // A directory at the ini's path makes the read fail. The save then returns false, the directory
  // is left in place, and the list in memory stays {"y"}.
  fs::CreateDirectories("config/Updates.ini");
  EXPECT_FALSE(SaveIgnoredUpdates({"z"}));
  EXPECT_EQ(GetUpdatesSettings().ignored, std::vector<std::string>{"y"});
  EXPECT_TRUE(fs::IsDirectory("config/Updates.ini"));
}

TEST(Sha256SumsTest, LinesOfTheSha256sumForm) {
  const std::string upper(64, 'B');
  // Accepted lines are a digest followed by two spaces or " *" and then the name; names may
  // contain blanks, and an uppercase digest comes back lowercase. A comment line, a 63-character
  // digest, a non-hex character, a " ?" marker, an empty name and a missing name are all skipped.
  const std::string text = kDigest + "  mervox.exe\n" + upper + " *updates/HBwin.upd\r\n" + kDigest +
                           "  name with blanks.bin\n" + "# comment\n" + std::string(63, 'a') + "  short.bin\n" +
                           std::string(63, 'a') + "g  nothex.bin\n" + kDigest + " ?odd.bin\n" + kDigest + "  \n" +
                           kDigest + "\n";
  const std::map<std::string, std::string> expected = {
      {"mervox.exe", kDigest}, {"updates/HBwin.upd", std::string(64, 'b')}, {"name with blanks.bin", kDigest}};
  EXPECT_EQ(ParseSha256Sums(text), expected);
  EXPECT_TRUE(ParseSha256Sums("").empty());
}

}  // namespace
