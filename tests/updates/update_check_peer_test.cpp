// The update service against the test web server standing in for the download server:
// comparisons from real headers, package versions read from transfers, SHA-256 checked
// downloads, the checked catalogue with rows applied by index, and the installer run.
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <vector>

#include "foundation/byte_rotation.h"
#include "platform/process.h"
#include "platform/state.h"
#include "support/wait_until.h"
#include "update_peer.h"
#include "updates/compare_file.h"
#include "updates/download_update.h"
#include "updates/installer.h"
#include "updates/update_catalogue.h"
#include "updates/update_header.h"
#include "updates/updates_settings.h"

namespace {

// A fixed moment, so every modification time in these tests is an exact offset from it.
constexpr std::time_t kBase = 1700000000;

// Reloads the update settings on the way in and again after the base teardown, so settings a test
// wrote into config/Updates.ini are not kept for the next one.
class UpdateCheckTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    LoadUpdatesSettings();
  }
  void TearDown() override {
    // Tests that set an override folder do not clear it themselves, so it is cleared here before
    // the base teardown.
    State().override_folder.clear();
    UpdatePeerTest::TearDown();
    LoadUpdatesSettings();
  }

  // Writes the file and gives it the modification time `when`.
  void WriteDated(const std::string& path, const std::string& bytes, std::time_t when) {
    WriteFile(path, bytes);
    // The first entry is the access time and the second the modification time, both set to `when`
    // with zero microseconds.
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
  }

  // Builds a package of exactly `size` bytes from a header and filler. The header text is padded
  // with NULs to kUpdateHeaderSize and scrambled, then filler makes up the rest. For example,
  // Package("14.2.0", 5000) starts from "ZPX45000 14.2.0 0 0 HBwin". `size` must be at least
  // kUpdateHeaderSize.
  static std::string Package(const std::string& version, size_t size) {
    std::string header = "ZPX4" + FormatText("%zu %s 0 0 HBwin", size, version.c_str());
    header.resize(kUpdateHeaderSize, '\0');
    return ScrambleBytes(header) + Pattern(size - kUpdateHeaderSize);
  }

  // Formats a time as local MM/DD/YYYY. tm_mon counts from 0 and tm_year from 1900, hence the +1
  // and +1900.
  static std::string DateOf(std::time_t t) {
    std::tm local = LocalTime(t);
    return FormatText("%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  }
};

TEST_F(UpdateCheckTest, ComparisonsReadTheServersHeaders) {
  struct Case {
    const char* what;
    const char* web;  // below web/, "" for none
    std::string web_bytes;
    std::time_t web_time;
    std::string local_bytes;  // "" for no local file
    std::time_t local_time;
    int newer;
    int64_t web_size;
    std::string local_text;
    std::string web_text;
  };
  const std::string same = Pattern(5000, 1);
  // Same-size files dated 18000 s (5 h) apart count as equal, while 21600 s (6 h) apart counts as
  // newer. With no local copy the file is newer, unless the web file is the 1500-byte one, which
  // reads as size 0 and not newer. Without Last-Modified, the web date reads as DateOf(0) and the
  // file is not newer. Packages are compared by the version in their header, not by date.
  const Case cases[] = {
      {"same size, 5 hours later", "software/a.bin", same, kBase + 18000, same, kBase, 0, 5000, DateOf(kBase),
       DateOf(kBase + 18000)},
      {"same size, 6 hours later", "software/b.bin", same, kBase + 21600, same, kBase, 1, 5000, DateOf(kBase),
       DateOf(kBase + 21600)},
      {"local copy is newer", "software/c.bin", Pattern(9000), kBase, same, kBase + 60, 0, 9000, DateOf(kBase + 60),
       DateOf(kBase)},
      {"no local copy", "software/d.bin", same, kBase, "", 0, 1, 5000, "N/A", DateOf(kBase)},
      {"no local copy, a small web file", "software/e.txt", Pattern(1500), kBase, "", 0, 0, 0, "N/A", DateOf(kBase)},
      {"no Last-Modified", "nodate/f.bin", Pattern(9000), kBase + 90000, same, kBase, 0, 9000, DateOf(kBase), DateOf(0)},
      {"package 14.2.0 here, 14.1.9 newer on the web", "software/updates/g.upd", Package("14.1.9", 6000),
       kBase + 90000, Package("14.2.0", 5000), kBase, 0, 6000, "14.2.0", "14.1.9"},
      {"package 14.1.9 here, 14.2.0 older on the web", "software/updates/h.upd", Package("14.2.0", 6000), kBase,
       Package("14.1.9", 5000), kBase + 90000, 1, 6000, "14.1.9", "14.2.0"},
  };
  for (const Case& c : cases) {
    // The local name is the part after the last '/'; for example, "software/updates/g.upd" gives
    // "g.upd".
    const std::string name = std::string(c.web).substr(std::string(c.web).rfind('/') + 1);
    WriteDated(std::string("web/") + c.web, c.web_bytes, c.web_time);
    if (!c.local_bytes.empty()) WriteDated("updates/" + name, c.local_bytes, c.local_time);
    WebComparison out;
    // The local path is given with a backslash separator, and the expected result is 1 when the
    // web copy counts as newer and 0 otherwise.
    EXPECT_EQ(CompareFileToWeb("updates\\" + name, Address(std::string("/") + c.web), out), c.newer) << c.what;
    EXPECT_EQ(out.web_size, c.web_size) << c.what;
    EXPECT_EQ(out.local_text, c.local_text) << c.what;
    EXPECT_EQ(out.web_text, c.web_text) << c.what;
    // web_version is filled only for ".upd" names, and there it matches web_text. For other files
    // it stays empty.
    EXPECT_EQ(out.web_version, fs::EndsWithIgnoreCase(name, ".upd") ? c.web_text : "") << c.what;
  }

  WebComparison out;
  // A missing web file compares as not newer (0) and logs the failed open.
  EXPECT_EQ(CompareFileToWeb("updates\\missing.bin", Address("/software/missing.bin"), out), 0);
  EXPECT_NE(Log().find("\nCompareFileToWeb: Failed call to InternetOpenURL\n"), std::string::npos) << Log();
}

TEST_F(UpdateCheckTest, PackageVersionsComeFromTheFirstBytesOfTheTransfer) {
  WriteFile("web/software/updates/HBwin.upd", Package("3.4.5", 200000));
  WriteFile("web/short/60/HBwin.upd", Package("3.4.5", 200000));
  UpdateVersion v;
  // The version is read from the scrambled header at the start of the transfer, so a 200000-byte
  // package answers without being stored.
  EXPECT_EQ(FindUpdateBytes(Address("/software/updates/HBwin.upd"), v), 1);
  EXPECT_EQ(v.text, "3.4.5");
  // Major, minor and build are packed as 3 × 10000 + 4 × 100 + 5 = 30405.
  EXPECT_EQ(v.major * 10000 + v.minor * 100 + v.build, 30405);
  // A transfer that ends inside the header gives no version.
  EXPECT_EQ(FindUpdateBytes(Address("/short/60/HBwin.upd"), v), 0);
  // The short transfer returns 0 and also empties the text left from the previous call. A missing
  // file also returns 0, and its log says the install falls back to the local copy.
  EXPECT_EQ(v.text, "");
  EXPECT_EQ(FindUpdateBytes(Address("/software/updates/none.upd"), v), 0);
  EXPECT_NE(Log().find("\nFindUpdateBytes: Failed call to InternetOpenURL... reverting to local install... "),
            std::string::npos)
      << Log();
}

TEST_F(UpdateCheckTest, KnownDigestsDecideWhetherADownloadMayReplaceTheFile) {
  const std::string good = Pattern(70000, 1);
  const std::string bad = Pattern(70000, 2);
  const std::string pinned = Pattern(70000, 3);
  const std::string deep = Pattern(3000, 4);
  const std::string unlisted = Pattern(3000, 5);
  const std::string wrong = Sha256Of("something else");
  // Each file is served under web/software and gets an older local copy under its bare name.
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"good.bin", good}, {"bad.bin", bad}, {"pinned.bin", pinned}, {"sub/deep.bin", deep}, {"unlisted.bin", unlisted}}) {
    WriteFile("web/software/" + name, bytes);
    // For "sub/deep.bin", find gives the '/' and the name becomes "deep.bin". For a name without
    // '/', find gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    WriteFile("updates/" + name.substr(name.find('/') + 1), "old copy");
  }
  // The list pairs a digest with a name relative to /software/, separated by two spaces or by "
  // *". bad.bin and pinned.bin are listed with a wrong digest.
  WriteFile("web/software/SHA256SUMS", Sha256Of(good) + "  good.bin\n" + wrong + "  bad.bin\n" + wrong +
                                           "  pinned.bin\n" + Sha256Of(deep) + " *sub/deep.bin\n");
  // The digest of an Updates.ini row wins over the server's list, right or wrong.
  WriteFile("config/Updates.ini", "[FILES]\r\nCOUNT = 2\r\nName_01 = \"pinned.bin\"\r\nDownload_01 = \"" +
                                      Address("/software/pinned.bin") + "\"\r\nSHA256_01 = \"" + Sha256Of(pinned) +
                                      "\"\r\nName_02 = \"good.bin\"\r\nDownload_02 = \"" + Address("/software/good.bin") +
                                      "\"\r\n");
  // Row 1 pins pinned.bin to its real digest, and row 2 has no SHA256 key, so good.bin is checked
  // against the server's list instead.
  LoadUpdatesSettings();

  struct Case {
    const char* path;
    const char* name;
    const std::string* bytes;
    int result;
  };
  const Case cases[] = {
      {"/software/good.bin", "good.bin", &good, 1},
      {"/software/bad.bin", "bad.bin", nullptr, 0},
      {"/software/pinned.bin", "pinned.bin", &pinned, 1},
      {"/software/sub/deep.bin", "deep.bin", &deep, 1},
      {"/software/unlisted.bin", "unlisted.bin", &unlisted, 1},
  };
  // Only bad.bin is refused and keeps its older copy. The pinned file passes despite the wrong
  // list entry, and the unlisted file passes unchecked.
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadUpdate(Address(c.path), c.name, "updates"), c.result) << c.path;
    EXPECT_TRUE(ReadFile(std::string("updates/") + c.name) == (c.bytes ? *c.bytes : std::string("old copy"))) << c.path;
  }
  // The listing shows that the refused download left no temporary file.
  EXPECT_EQ(fs::ListSorted("updates"),
            (std::vector<std::string>{"bad.bin", "deep.bin", "good.bin", "pinned.bin", "unlisted.bin"}));
  EXPECT_EQ(Count(Log(), "Checksum mismatch (SHA-256) for updates/bad.bin\n"), 1) << Log();
  // The mismatch is logged once and shown in exactly one box, worded like the log line without its
  // newline.
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Download Error");
  EXPECT_EQ(console_.Boxes()[0].text, "Checksum mismatch (SHA-256) for updates/bad.bin");

  // A wrong digest in Updates.ini refuses a file the server's list vouches for.
  WriteFile("config/Updates.ini", "[FILES]\r\nCOUNT = 1\r\nName_01 = \"good.bin\"\r\nDownload_01 = \"" +
                                      Address("/software/good.bin") + "\"\r\nSHA256_01 = \"" + wrong + "\"\r\n");
  // After the reload, good.bin's row carries the wrong digest. That refuses the download even
  // though the server's list matches it.
  LoadUpdatesSettings();
  WriteFile("updates/good.bin", "old copy");
  EXPECT_EQ(DownloadUpdate(Address("/software/good.bin"), "good.bin", "updates"), 0);
  EXPECT_EQ(ReadFile("updates/good.bin"), "old copy");

  // A server without a list still serves its files.
  ::unlink("web/software/SHA256SUMS");
  // With SHA256SUMS gone, the earlier mismatch no longer applies, so bad.bin now replaces its old
  // copy.
  EXPECT_EQ(DownloadUpdate(Address("/software/bad.bin"), "bad.bin", "updates"), 1);
  EXPECT_TRUE(ReadFile("updates/bad.bin") == bad);
  EXPECT_EQ(fs::ListSorted("updates").size(), 5u);
}

TEST_F(UpdateCheckTest, AListOfDigestsThatCannotBeReadRefusesTheDownload) {
  const std::string bytes = Pattern(70000, 7);
  WriteFile("web/software/file.bin", bytes);
  const std::string list = Sha256Of(bytes) + "  file.bin\n";
  // Each case makes the list unreadable in its own way. `answer` is written beside the list to
  // change how the test server serves it.
  struct Case {
    const char* what;
    std::string sums;    // the list's bytes, "" for none
    const char* answer;  // its sidecar, "" for none
    const char* logged;
  };
  const Case cases[] = {
      {"server error", list, "status 500", "SHA256SUMS could not be fetched (status 500)"},
      {"refused", list, "status 403", "SHA256SUMS could not be fetched (status 403)"},
      {"short", list, "short 20", "SHA256SUMS "},
      {"over 1 MiB", std::string(1u << 20, '#') + "\n" + list, "", "SHA256SUMS is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    ::unlink("web/software/SHA256SUMS.answer");
    WriteFile("web/software/SHA256SUMS", c.sums);
    if (*c.answer) WriteFile("web/software/SHA256SUMS.answer", c.answer);
    WriteFile("updates/file.bin", "old copy");
    const size_t logged_before = Log().size();
    const size_t boxes_before = console_.Boxes().size();
    // Every unreadable list refuses the download with 0 and leaves the older copy and no other
    // file.
    EXPECT_EQ(DownloadUpdate(Address("/software/file.bin"), "file.bin", "updates"), 0) << c.what;
    EXPECT_EQ(ReadFile("updates/file.bin"), "old copy") << c.what;
    EXPECT_EQ(fs::ListSorted("updates"), std::vector<std::string>{"file.bin"}) << c.what;
    const std::string log = Log().substr(logged_before);
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(log.find("downloads are refused unchecked\n"), std::string::npos) << c.what << "\n" << log;
    // Each case adds exactly one box naming the target path with forward slashes.
    ASSERT_EQ(console_.Boxes().size(), boxes_before + 1) << c.what;
    EXPECT_EQ(console_.Boxes().back().title, "Download Error");
    EXPECT_EQ(console_.Boxes().back().text,
              "The list of checksums (SHA256SUMS) could not be read; not installed:\nupdates/file.bin");
  }
  // Only a server that keeps no list (404) lets the file in unchecked.
  ::unlink("web/software/SHA256SUMS.answer");
  ::unlink("web/software/SHA256SUMS");
  // Once both the list and its sidecar are gone, the server answers the list with 404, the only
  // case in which the file is taken unchecked.
  EXPECT_EQ(DownloadUpdate(Address("/software/file.bin"), "file.bin", "updates"), 1);
  EXPECT_TRUE(ReadFile("updates/file.bin") == bytes);
}

TEST_F(UpdateCheckTest, TheCatalogueListsClientBuildsOnlyWithAnOverrideFolder) {
  // Without an override folder, the catalogue has 13 fixed rows, and the boot images start at
  // index 4.
  std::vector<DownloadItem> rows = BuildUpdateCatalogue();
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[3].display, "PXE_TFTP.upd");
  EXPECT_EQ(rows[4].display, "boot_11_x64.wim");

  fs::CreateDirectories("MERVO_override");
  State().override_folder = folder_ + "\\MERVO_override\\";
  rows = BuildUpdateCatalogue();
  // The override folder adds the three client builds at indices 4 to 6, which shifts
  // boot_11_x64.wim from 4 to 7 and gives 16 rows.
  ASSERT_EQ(rows.size(), 16u);
  const char* const displays[] = {"Notice_HBSERVER.txt", "HBwin.upd", "PXE_override.upd", "PXE_TFTP.upd",
                                  "mervox.exe", "mervox_64.exe", "mervox_arm64.exe", "boot_11_x64.wim",
                                  "boot_11_x64_base.wim", "boot_11_arm64.wim", "boot_10_x64.wim",
                                  "boot_10_x64_oem.wim", "boot_10_x64_wifi.wim", "boot_10_x64_server.wim",
                                  "boot_10_x64_minimal.wim", "boot_81_x86.wim"};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].display, displays[i]);
  // The notice row has an empty folder, so it is saved in the server folder itself, as the apply
  // test below confirms.
  EXPECT_EQ(rows[0].folder, "");
  EXPECT_EQ(rows[1].address, Address("/software/updates/HBwin.upd"));
  EXPECT_EQ(rows[1].folder, "updates");
  EXPECT_EQ(rows[4].folder, folder_ + "\\MERVO_override\\updates\\x86");
  EXPECT_EQ(rows[5].folder, folder_ + "\\MERVO_override\\updates\\x64");
  EXPECT_EQ(rows[6].folder, folder_ + "\\MERVO_override\\updates\\arm64");
  EXPECT_EQ(rows[6].address, Address("/software/mervox_arm64.exe"));
  // The arm64 row downloads mervox_arm64.exe but saves it as mervox.exe in its own arm64
  // subfolder.
  EXPECT_EQ(rows[6].file, "mervox.exe");
  // Boot image folders are relative paths with backslashes, split by architecture.
  EXPECT_EQ(rows[9].folder, "TFTP\\arm64\\sources");
  EXPECT_EQ(rows[15].folder, "TFTP\\x86\\sources");
}

TEST_F(UpdateCheckTest, CheckedRowsAreListedAndAppliedByIndex) {
  fs::CreateDirectories("MERVO_override");
  State().override_folder = folder_ + "\\MERVO_override\\";
  const std::string notice = Pattern(3000, 1);
  const std::string client = Pattern(70000, 2);
  const std::string pack = Pattern(40000, 3);
  const std::string tool = Pattern(4000, 4);
  const std::string wim = Pattern(5000, 5);
  // The notice exists only on the web, so it is recommended. HBwin.upd is older by date on the web
  // but newer by version, so it is recommended too. The web mervox_64.exe is newer than the
  // override copy. boot_10_x64.wim is identical on both sides.
  WriteDated("web/software/Notice_HBSERVER.txt", notice, kBase + 100000);
  WriteDated("web/software/updates/HBwin.upd", Package("14.2.0", 6000), kBase);
  WriteDated("updates/HBwin.upd", Package("14.1.9", 6000), kBase + 100000);
  WriteDated("web/software/mervox_64.exe", client, kBase + 100000);
  WriteDated("MERVO_override/updates/x64/mervox.exe", "older build", kBase);
  WriteDated("web/software/boot_10_x64.wim", wim, kBase);
  WriteDated("TFTP/x64/sources/boot_10_x64.wim", wim, kBase);
  WriteDated("web/software/extra/pack1.bin", pack, kBase);
  WriteDated("web/software/extra/tool.bin", tool, kBase);
  // Three extra rows follow the 16 fixed ones. pack.tgz comes from a Linux path and is removed.
  // "Ignored Tool" is ignored through its display name in [IGNORE_UPDATE].
  WriteFile("config/Updates.ini",
            "[FILES]\r\nCOUNT = 3\r\n"
            "Name_01 = \"pack1.bin\"\r\nDownload_01 = \"" + Address("/software/extra/pack1.bin") +
                "\"\r\nDisplay_01 = \"Driver Pack One\"\r\nLocal_01 = \"extras\\drivers\"\r\n"
                "Name_02 = \"pack.tgz\"\r\nDownload_02 = \"" + Address("/software/Linux/pack.tgz") +
                "\"\r\nLocal_02 = \"extras\"\r\n"
                "Name_03 = \"tool.bin\"\r\nDownload_03 = \"" + Address("/software/extra/tool.bin") +
                "\"\r\nDisplay_03 = \"Ignored Tool\"\r\nLocal_03 = \"extras\"\r\n"
                "[IGNORE_UPDATE]\r\nCOUNT = 1\r\nFILE_1 = \"Ignored Tool\"\r\n");
  LoadUpdatesSettings();

  UpdatesList list = CheckForUpdates();
  // 16 fixed rows and 2 kept extras make 18 rows. Each row has one line and one entry in
  // line_rows.
  ASSERT_EQ(list.rows.size(), 18u);
  ASSERT_EQ(list.lines.size(), 18u);
  ASSERT_EQ(list.line_rows.size(), 18u);
  // The four recommended rows are the notice, HBwin.upd, mervox_64.exe and Driver Pack One. The
  // ignored tool is counted apart.
  EXPECT_EQ(list.recommended, 4);
  EXPECT_EQ(list.ignored, 1u);
  EXPECT_EQ(list.status, "4 updates recommended  / 1 ignored");
  std::string log = Log();
  EXPECT_NE(log.find("Checking available downloads...\n"), std::string::npos) << log;
  EXPECT_NE(log.find("4 updates recommended  / 1 ignored\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Removing Linux from downloads\n"), std::string::npos) << log;

  struct Expected {
    size_t row;
    std::string line;
    bool chosen;
    int state;
  };
  // A line is marked "*" and padded, then shows the local text and, where newer, "->" and the web
  // text. The ignored row keeps its "*" but is not preselected and has state 2. Rows not newer
  // have state 0.
  const Expected expected[] = {
      {0, "*  Notice_HBSERVER.txt          N/A          -> " + DateOf(kBase + 100000), true, 1},
      {1, "*  HBwin.upd                    14.1.9       -> 14.2.0", true, 1},
      {2, "   PXE_override.upd                         ", false, 0},
      {5, "*  mervox_64.exe                " + DateOf(kBase) + "   -> " + DateOf(kBase + 100000), true, 1},
      {10, "   boot_10_x64.wim              " + DateOf(kBase) + "  ", false, 0},
      {16, "*  Driver Pack One              N/A          -> " + DateOf(kBase), true, 1},
      {17, "*  Ignored Tool                 N/A          -> " + DateOf(kBase), false, 2},
  };
  for (const Expected& e : expected) {
    // For these rows, line i stands for row i, so the index stored in line_rows equals the row.
    EXPECT_EQ(list.line_rows[e.row], e.row);
    EXPECT_EQ(list.lines[e.row], e.line) << e.row;
    EXPECT_EQ(list.preselected[e.row], e.chosen) << e.row;
    EXPECT_EQ(list.rows[e.row].state, e.state) << e.row;
  }

  // The chosen lines, and the ignored row beyond the fixed ones asked for by its index.
  std::vector<size_t> chosen;
  for (size_t i = 0; i < list.lines.size(); ++i) {
    if (list.preselected[i]) chosen.push_back(list.line_rows[i]);
  }
  // Row 17 is added by its row index even though it is ignored and was not preselected, which
  // makes five chosen rows.
  chosen.push_back(17);
  std::vector<std::string> progress;
  // All five chosen rows count as in place, and choosing HBwin.upd sets run_installer. Only four
  // rows report progress because the package itself is not downloaded.
  UpdatesOutcome outcome = ApplyUpdates(list, chosen, [&](const std::string& text) { progress.push_back(text); });
  EXPECT_EQ(outcome.chosen, 5);
  EXPECT_EQ(outcome.in_place, 5);
  EXPECT_TRUE(outcome.run_installer);
  EXPECT_EQ(progress, (std::vector<std::string>{"Downloading Notice_HBSERVER.txt", "Downloading mervox_64.exe",
                                                "Downloading Driver Pack One", "Downloading Ignored Tool"}));
  EXPECT_TRUE(ReadFile("Notice_HBSERVER.txt") == notice);
  EXPECT_TRUE(ReadFile("MERVO_override/updates/x64/mervox.exe") == client);
  // Local_01 "extras\\drivers" becomes the folder extras/drivers under the server folder.
  EXPECT_TRUE(ReadFile("extras/drivers/pack1.bin") == pack);
  EXPECT_TRUE(ReadFile("extras/tool.bin") == tool);
  // The package is the installer's: only its header was read, for the comparison.
  EXPECT_TRUE(ReadFile("updates/HBwin.upd") == Package("14.1.9", 6000));
  // The package was requested once, during the check that read its header. Applying the rows did
  // not fetch it again.
  EXPECT_EQ(Count(Requests(), "GET /software/updates/HBwin.upd "), 1) << Requests();
}

TEST_F(UpdateCheckTest, TheInstallerIsStartedWithTheServersBinary) {
  // Without an INSTALLER entry, RunInstaller returns false and logs why.
  EXPECT_FALSE(RunInstaller());
  EXPECT_NE(Log().find("No INSTALLER in config/hosts.ini: program updates can not be installed\n"), std::string::npos);

  const std::string hosts = ReadFile("config/hosts.ini");
  WriteFile("config/hosts.ini", hosts + "[PROGRAMS]\nINSTALLER = \"tools\\missing.sh\"\n");
  LoadHosts();
  // An INSTALLER path that does not exist also returns false, logged with forward slashes.
  EXPECT_FALSE(RunInstaller());
  EXPECT_NE(Log().find("Can not start the installer tools/missing.sh"), std::string::npos) << Log();

  // The script writes its arguments to a temporary name and then renames it, so argv.txt appears
  // only when complete.
  WriteFile("tools/installer.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > argv.tmp\nmv argv.tmp argv.txt\n");
  ASSERT_EQ(::chmod("tools/installer.sh", 0755), 0);
  WriteFile("config/hosts.ini", hosts + "[PROGRAMS]\nINSTALLER = \"tools\\installer.sh\"\n");
  LoadHosts();
  // RunInstaller returns once the script is started, not when it ends, hence the wait for
  // argv.txt.
  ASSERT_TRUE(RunInstaller());
  ASSERT_TRUE(WaitUntil([] { return fs::Exists("argv.txt"); }));
  // The installer gets "-relaunch" followed by the path of the running executable, one argument
  // per line.
  EXPECT_EQ(ReadFile("argv.txt"), "-relaunch\n" + SelfExecutable() + "\n");
  std::string log = Log();
  // The log announces the launch and then the command line, with the configured backslash path
  // shown with forward slashes.
  EXPECT_NE(log.find("Launching Setup to install program updates\ntools/installer.sh -relaunch " + SelfExecutable() + "\n"),
            std::string::npos)
      << log;
}

}  // namespace
