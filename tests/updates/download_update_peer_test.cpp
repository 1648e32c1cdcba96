// DownloadUpdate against the test web server on loopback: whole files, transfers that break
// off and resume (with and without byte ranges), a server that keeps sending nothing, the
// failures that must leave the old file alone, and ".zip" archives with hostile entries.
#include "updates/download_update.h"

#include <unistd.h>
#include <zip.h>

#include <utility>
#include <vector>

#include "platform/state.h"
#include "update_peer.h"

namespace {

using DownloadUpdateTest = UpdatePeerTest;

// Each case is served whole from web/software/ and saved into updates. Every case must return 1,
// leave exactly the served bytes, set the status line to "100.00 %" and log the size twice as got
// / expected.
TEST_F(DownloadUpdateTest, WholeFilesReplaceTheOldOnes) {
  struct Case {
    const char* name;
    size_t size;
  };
  const Case cases[] = {
      {"notice.txt", 1500},     // small, yet checked against its real length
      {"exact.bin", 65536},     // ends on a chunk boundary
      {"big.bin", 200000},      // several chunks, over an older copy
  };
  // Only big.bin has an older copy beforehand, so the last case also proves that a finished
  // download takes the place of an existing file.
  WriteFile("updates/big.bin", "old copy");
  for (const Case& c : cases) {
    std::string body = Pattern(c.size);
    WriteFile(std::string("web/software/") + c.name, body);
    // The address is built from the URL path, while the saved name is the bare file name. The
    // folder "updates" is given without a trailing separator.
    EXPECT_EQ(DownloadUpdate(Address(std::string("/software/") + c.name), c.name, "updates"), 1) << c.name;
    EXPECT_TRUE(ReadFile(std::string("updates/") + c.name) == body) << c.name;
    EXPECT_EQ(console_.Status(), "100.00 %") << c.name;
    // Both numbers in the log line are the case's size, so the byte count reached has to equal the
    // expected length, even for the 1500-byte file.
    EXPECT_NE(Log().find(FormatText("Downloaded File (size %zu / %zu): updates/%s\n", c.size, c.size, c.name)),
              std::string::npos)
        << Log();
  }
  // No temporary file is left behind, and nothing went wrong on the way.
  EXPECT_EQ(fs::ListSorted("updates"), (std::vector<std::string>{"big.bin", "exact.bin", "notice.txt"}));
  // A clean run of all three cases shows no message box, since boxes are kept only for failures.
  EXPECT_TRUE(console_.Boxes().empty());
  std::string log = Log();
  // Neither the resume path nor the "Not resumable" warning may appear when every transfer arrives
  // in one piece.
  EXPECT_EQ(log.find("Not resumable"), std::string::npos) << log;
  EXPECT_EQ(log.find("Resuming ReadFile"), std::string::npos) << log;
}

TEST_F(DownloadUpdateTest, ABrokenTransferResumesFromTheByteReached) {
  // The second path differs only by the "/norange" prefix. The boolean says whether the server
  // honours byte ranges, and the same 200000 bytes are served in both cases.
  const std::pair<const char*, bool> cases[] = {{"/drop/big.bin", true}, {"/norange/drop/big.bin", false}};
  std::string body = Pattern(200000, 3);
  for (const auto& [path, ranges] : cases) {
    WriteFile(std::string("web") + path, body);
    // The log keeps growing across the loop, so each case checks only the text written after this
    // mark.
    size_t logged_before = Log().size();
    EXPECT_EQ(DownloadUpdate(Address(path), "big.bin", "updates"), 1) << path;
    EXPECT_TRUE(ReadFile("updates/big.bin") == body) << path;
    std::string log = Log().substr(logged_before);
    // The retry counter starts at 1, and the transfer resumes exactly once, at the byte where the
    // first answer broke off.
    EXPECT_EQ(Count(log, FormatText("1: Resuming ReadFile at byte %d\n", kDropAfter)), 1) << log;
    EXPECT_EQ(Count(log, "Resuming ReadFile"), 1) << log;
    // The warning, followed by two blank lines, must appear only for the server without ranges.
    // The resume is still tried there and still ends with the whole file.
    EXPECT_EQ(log.find("Not resumable (trying anyway.)\n\n\n") != std::string::npos, !ranges) << log;
    // The reopened request asks for everything from kDropAfter onward in both cases. The server
    // without ranges still receives the Range header, because the warning does not stop the client
    // from sending it.
    EXPECT_NE(Requests().find(FormatText("GET %s HTTP/1.1 via= range=bytes=%d-", path, kDropAfter)),
              std::string::npos)
        << Requests();
  }
  EXPECT_TRUE(console_.Boxes().empty());
}

// The "/cut/" server breaks off at kDropAfter and then sends nothing more. The download must give
// up with 0 while the older copy stays untouched.
TEST_F(DownloadUpdateTest, FifteenEmptyReadsEndTheTransferAndTheOldFileStays) {
  WriteFile("web/cut/big.bin", Pattern(200000));
  WriteFile("updates/big.bin", "old copy");
  EXPECT_EQ(DownloadUpdate(Address("/cut/big.bin"), "big.bin", "updates"), 0);
  EXPECT_EQ(ReadFile("updates/big.bin"), "old copy");
  EXPECT_EQ(fs::ListSorted("updates"), std::vector<std::string>{"big.bin"});
  std::string log = Log();
  // Fourteen resume lines are expected, numbered up to 14, and every one is at kDropAfter because
  // no further byte ever arrives before the limit is reached.
  EXPECT_EQ(Count(log, "Resuming ReadFile"), 14) << log;
  EXPECT_NE(log.find(FormatText("14: Resuming ReadFile at byte %d\n", kDropAfter)), std::string::npos) << log;
  // The log line and the box text are the same message. Only the log line ends in a newline.
  std::string text = FormatText("Incomplete download (%d of 200000)\nupdates/big.bin", kDropAfter);
  EXPECT_NE(log.find(text + "\n"), std::string::npos) << log;
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Download Error");
  EXPECT_EQ(console_.Boxes()[0].text, text);
}

// A server that is unreachable after the first break must end the download with 0 and the same
// "Incomplete download" box used for the stalled case.
TEST_F(DownloadUpdateTest, AServerGoneForGoodEndsTheTransfer) {
  // The first answer breaks off; every later one is an error page, so the reopen fails.
  WriteFile("web/gone/big.bin", Pattern(200000));
  EXPECT_EQ(DownloadUpdate(Address("/gone/big.bin"), "big.bin", "updates"), 0);
  std::string log = Log();
  // The failed reopen is logged once, and no "Resuming ReadFile" line is written, so the resume
  // counter never moves.
  EXPECT_EQ(Count(log, "Can not reopen handle... aborting\n"), 1) << log;
  EXPECT_EQ(log.find("Resuming ReadFile"), std::string::npos) << log;
  std::string text = FormatText("Incomplete download (%d of 200000)\nupdates/big.bin", kDropAfter);
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Download Error");
  EXPECT_EQ(console_.Boxes()[0].text, text);
  // With no older copy and a failed transfer, updates must hold nothing at all, including no
  // partial or temporary file.
  EXPECT_TRUE(fs::ListSorted("updates").empty());
}

// A resumed transfer is also checked against the server's SHA256SUMS. The list names the file
// relative to /software/, as "drop/big.bin".
TEST_F(DownloadUpdateTest, ATransferDroppedMidwayResumesToAWholeCheckedFile) {
  const std::string body = Pattern(200000, 6);
  WriteFile("web/software/drop/big.bin", body);
  WriteFile("web/software/SHA256SUMS", Sha256Of(body) + "  drop/big.bin\n");
  WriteFile("updates/big.bin", "old copy");
  std::vector<std::string> shown;
  // The fourth argument takes the progress texts. Passing it sends progress to the callback
  // instead of the console status line.
  EXPECT_EQ(DownloadUpdate(Address("/software/drop/big.bin"), "big.bin", "updates",
                           [&](const std::string& share) { shown.push_back(share); }),
            1);
  EXPECT_TRUE(ReadFile("updates/big.bin") == body);
  EXPECT_EQ(fs::ListSorted("updates"), std::vector<std::string>{"big.bin"});
  // The reopened request continues from byte 98304, which is also the byte the single resume line
  // reports.
  EXPECT_NE(Requests().find("GET /software/drop/big.bin HTTP/1.1 via= range=bytes=98304-"), std::string::npos)
      << Requests();
  // The digest list is fetched from the same folder as the file, which proves the finished file
  // was checked before it replaced the old copy.
  EXPECT_NE(Requests().find("GET /software/SHA256SUMS "), std::string::npos) << Requests();
  EXPECT_EQ(Count(Log(), "1: Resuming ReadFile at byte 98304\n"), 1) << Log();
  // The progress went to the caller, not to the status line.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "100.00 %");
  // The status line stays empty because every progress text went to `shown`, whose last entry is
  // "100.00 %".
  EXPECT_EQ(console_.Status(), "");
  EXPECT_TRUE(console_.Boxes().empty());
}

// The progress callback sets the shared stop flag. The download then has to end with 0 and discard
// its partial file.
TEST_F(DownloadUpdateTest, AServerThatBeginsToEndLeavesNoTemporaryFile) {
  WriteFile("web/drop/big.bin", Pattern(200000));
  WriteFile("updates/big.bin", "old copy");
  // The server begins to end once the first bytes are written.
  EXPECT_EQ(DownloadUpdate(Address("/drop/big.bin"), "big.bin", "updates",
                           [](const std::string&) { State().stop.store(true); }),
            0);
  // State().stop is process-wide, so it is cleared at once; otherwise every later download in this
  // process would also stop.
  State().stop.store(false);
  EXPECT_EQ(ReadFile("updates/big.bin"), "old copy");
  EXPECT_EQ(fs::ListSorted("updates"), std::vector<std::string>{"big.bin"});
  EXPECT_NE(Log().find("DownloadUpdate: stopped for shutdown at byte 32768 of updates/big.bin\n"), std::string::npos)
      << Log();
  // Stopping for shutdown is only logged. No error box is raised for it.
  EXPECT_TRUE(console_.Boxes().empty());
}

TEST_F(DownloadUpdateTest, FailuresLeaveTheOldFile) {
  WriteFile("web/software/x.bin", Pattern(5000));
  WriteFile("updates/x.bin", "old copy");

  // An error page is no file, and nothing the operator must be told about here.
  EXPECT_EQ(DownloadUpdate(Address("/software/missing.bin"), "x.bin", "updates"), 0);
  EXPECT_NE(Log().find("DownloadUpdate: Failed call to InternetOpenURL for "), std::string::npos) << Log();
  EXPECT_TRUE(console_.Boxes().empty());

  // A name that would leave the folder is refused before anything is fetched, also one that
  // starts with the folder itself.
  fs::CreateDirectories("etc");
  // These names cover a plain parent step, a step out that first passes through the folder's own
  // name, a step two levels up into etc, and the same with forward slashes. Each name must be
  // refused before any request is made.
  for (const char* name : {"..\\x.bin", "updates\\..\\x.bin", "updates\\..\\..\\etc\\x.bin", "updates/../etc/x.bin"}) {
    EXPECT_EQ(DownloadUpdate(Address("/software/x.bin"), name, "updates"), 0) << name;
  }
  EXPECT_FALSE(fs::Exists("x.bin"));
  EXPECT_TRUE(fs::ListSorted("etc").empty());
  // Every one of the four names is refused and logged once.
  EXPECT_EQ(Count(Log(), "DownloadUpdate: refused file name "), 4) << Log();
  // A name that holds the folder and stays below it is taken.
  EXPECT_EQ(DownloadUpdate(Address("/software/x.bin"), "updates\\y.bin", "updates"), 1);
  EXPECT_TRUE(ReadFile("updates/y.bin") == Pattern(5000));
  ::unlink("updates/y.bin");

  // A folder that cannot be made: nowhere to write.
  WriteFile("blocker", "a file, not a folder");
  // "blocker" is a file, so the folder blocker\sub cannot be created. The box reports the target
  // path with forward slashes.
  EXPECT_EQ(DownloadUpdate(Address("/software/x.bin"), "x.bin", "blocker\\sub"), 0);
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Download Error");
  EXPECT_EQ(console_.Boxes()[0].text, "Problem Downloading File:\nblocker/sub/x.bin");

  // A folder in the way of the final name: the move fails and says why.
  fs::CreateDirectories("updates/taken.bin");
  // The download itself succeeds, but moving it onto a name that is already a directory fails. The
  // failure is reported in a second box titled "MoveFile error".
  EXPECT_EQ(DownloadUpdate(Address("/software/x.bin"), "taken.bin", "updates"), 0);
  ASSERT_EQ(console_.Boxes().size(), 2u);
  EXPECT_EQ(console_.Boxes()[1].title, "MoveFile error");
  EXPECT_EQ(console_.Boxes()[1].text, "MoveFile failed, error code = 21\n");

  // Across all these failures, x.bin keeps its older copy. The listing shows that no temporary
  // file was left beside it.
  EXPECT_EQ(ReadFile("updates/x.bin"), "old copy");
  EXPECT_EQ(fs::ListSorted("updates"), (std::vector<std::string>{"taken.bin", "x.bin"}));
}

// Adds one deflated entry to an open minizip archive. Because this is a void helper, a failed
// ASSERT returns only from the helper, and the test goes on.
void AddEntry(zipFile zip, const std::string& name, const std::string& bytes) {
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  // The directory entry "empty/" has no bytes, so the write is skipped and the entry is only
  // opened and closed.
  if (!bytes.empty()) {
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
  }
  ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

TEST_F(DownloadUpdateTest, ZipEntriesAreUnpackedInsideTheFolderOnly) {
  // The absolute path carries the process id, so runs in parallel do not share it, and its absence
  // at the end means nothing from this run wrote it.
  const std::string absolute = FormatText("/tmp/hbtest-zip-absolute-%d.txt", static_cast<int>(::getpid()));
  fs::CreateDirectories("web/software");
  zipFile zip = zipOpen("web/software/pack.zip", APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  AddEntry(zip, "readme.txt", "read me");
  AddEntry(zip, "empty/", "");
  // This name mixes both separators, and it must be unpacked as the nested path
  // updates/sub/deep/b.bin.
  AddEntry(zip, "sub\\deep/b.bin", Pattern(100000));
  // The hostile names cover parent steps with either separator, a step out after a subfolder, an
  // absolute path, a drive letter, and a path through the link made below.
  const std::vector<std::string> hostile = {"../escape.txt", "..\\escape.txt", "sub/../../escape.txt", absolute,
                                            "C:\\escape.txt", "outside/escape.txt"};
  for (const std::string& name : hostile) AddEntry(zip, name, "should never be written");
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
  // A link in the folder that points out of it.
  fs::CreateDirectories("updates");
  fs::CreateDirectories("elsewhere");
  // updates/outside points at ../elsewhere, so the entry "outside/escape.txt" would leave the
  // folder through the link. The test expects it to be refused and elsewhere to stay empty.
  ASSERT_EQ(::symlink("../elsewhere", "updates/outside"), 0);

  // The download still returns 1 after refusing entries. Only the refused entries are skipped, and
  // the rest are unpacked.
  EXPECT_EQ(DownloadUpdate(Address("/software/pack.zip"), "pack.zip", "updates"), 1);
  EXPECT_EQ(ReadFile("updates/readme.txt"), "read me");
  EXPECT_TRUE(fs::IsDirectory("updates/empty"));
  EXPECT_TRUE(ReadFile("updates/sub/deep/b.bin") == Pattern(100000));
  // The archive itself stays in the folder after it has been unpacked.
  EXPECT_TRUE(fs::Exists("updates/pack.zip"));
  EXPECT_FALSE(fs::Exists("escape.txt"));
  EXPECT_FALSE(fs::Exists("updates/escape.txt"));
  EXPECT_FALSE(fs::Exists(absolute));
  EXPECT_TRUE(fs::ListSorted("elsewhere").empty());
  std::string log = Log();
  EXPECT_NE(log.find("unzipping updates/pack.zip\n"), std::string::npos) << log;
  // Each of the six hostile names is logged as refused exactly once, and the message names the
  // folder and the entry as written in the archive.
  EXPECT_EQ(Count(log, "Zip entry refused (outside updates): "), static_cast<int>(hostile.size())) << log;
  EXPECT_NE(log.find("Zip entry refused (outside updates): ../escape.txt\n"), std::string::npos) << log;
}

// The bytes are not a zip archive. The file is still saved with result 1, and only the failure to
// open it is logged.
TEST_F(DownloadUpdateTest, ABrokenArchiveIsKeptAndLogged) {
  WriteFile("web/software/broken.zip", Pattern(3000));
  EXPECT_EQ(DownloadUpdate(Address("/software/broken.zip"), "broken.zip", "updates"), 1);
  EXPECT_NE(Log().find("error opening updates/broken.zip\n"), std::string::npos) << Log();
  EXPECT_EQ(fs::ListSorted("updates"), std::vector<std::string>{"broken.zip"});
}

}  // namespace
