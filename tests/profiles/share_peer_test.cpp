// The override folder as the clients see it: what the server saves is what a client fetches
// over SMB by the names a Windows client uses (any case), and every save reaches the folder
// as one rename of a fully written file, never as writes to the name the clients read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/grade_file.h"
#include "profiles/profile_list.h"
#include "profiles/share_peers.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kProfileList = "PXE/profiles.ini";
constexpr const char* kGradeFile = "Config/ATA_grade_SAMPLE.grd";

// A save by the server's own writer of one client-facing file (`path` is where it lands);
// `round` changes the content.
struct ShareFile {
  const char* name;  // below the override folder
  std::function<bool(const std::string& path, int round)> save;
};

// SaveProfileList writes into the override folder of the process.
bool SaveProfiles(const std::string& path, int round) {
  EXPECT_EQ(path, State().override_folder + kProfileList);
  return SaveProfileList({kUserSelectsProfile, "Pick one", {"Bench " + std::to_string(round), "R&D <1>"}});
}

bool SaveGrades(const std::string& path, int round) {
  GradeFile file;
  file.protocol = kGradeAta;
  file.grades.push_back({"Grade " + std::to_string(round), "NONE", {0, 128, 0}, {255, 255, 255},
                         {{"Reallocated Sectors", "", "SMART", "<", "10", 5}}});
  return WriteGradeFile(path, file);
}

const std::vector<ShareFile>& ShareFiles() {
  static const std::vector<ShareFile> files = {{kProfileList, SaveProfiles}, {kGradeFile, SaveGrades}};
  return files;
}

// Whether an inotifywait line ("EVENTS PATH") is about `path`.
bool IsAbout(const std::string& line, const std::string& path) {
  return line.size() > path.size() && line.compare(line.size() - path.size() - 1, std::string::npos, " " + path) == 0;
}

class ShareTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // smbd serves the share as "nobody", who must pass through the test folder.
    ::chmod(folder_.c_str(), 0755);
    override_ = folder_ + "/MERVO_override/";
    fs::CreateDirectories(override_ + "PXE");
    fs::CreateDirectories(override_ + "Config");
    State().override_folder = override_;
  }
  void TearDown() override {
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  void Save(const ShareFile& file, int round) { ASSERT_TRUE(file.save(override_ + file.name, round)) << file.name; }
  std::string OnDisk(const ShareFile& file) { return ReadFile(override_ + file.name); }

  std::string override_;
};

class SmbShareTest : public ShareTest {
 protected:
  void SetUp() override {
    std::string missing = SmbPeerMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ShareTest::SetUp();
  }
  void TearDown() override {
    smb_.Stop();
    ShareTest::TearDown();
  }

  // What a client fetches as `remote` (a Windows name below the share).
  std::string Fetch(const std::string& remote) {
    const std::string local = folder_ + "/fetched";
    std::remove(local.c_str());
    std::string output;
    EXPECT_EQ(smb_.Client("get " + remote + " " + local, output), 0) << output << smb_.ServerLog();
    return ReadFile(local);
  }

  SmbSharePeer smb_;
};

// The names in the other case than on disk, as a Windows client asks for them.
TEST_F(SmbShareTest, ClientFetchesEachSavedFileByOtherCaseNames) {
  struct Case {
    const ShareFile& file;
    const char* remote;
  };
  const Case cases[] = {{ShareFiles()[0], "PXE\\PROFILES.INI"}, {ShareFiles()[1], "config\\ata_grade_sample.GRD"}};
  for (const Case& c : cases) Save(c.file, 1);
  std::string failed = smb_.Start(folder_ + "/smb", override_);
  ASSERT_EQ(failed, "");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    std::string saved = OnDisk(c.file);
    ASSERT_NE(saved.find("\r\n"), std::string::npos) << "saved with CR LF";
    EXPECT_EQ(Fetch(c.remote), saved);
    // A later save replaces what the clients get.
    Save(c.file, 2);
    ASSERT_NE(OnDisk(c.file), saved);
    EXPECT_EQ(Fetch(c.remote), OnDisk(c.file));
  }
}

class WatchedShareTest : public ShareTest {
 protected:
  void SetUp() override {
    std::string missing = WatchPeerMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ShareTest::SetUp();
  }
  void TearDown() override {
    watch_.Stop();
    ShareTest::TearDown();
  }
  FolderWatch watch_;
};

// Each save shows on the name the clients read as one MOVED_TO and nothing else; the bytes
// were written under a temporary name in the same folder before.
TEST_F(WatchedShareTest, EachSaveIsOneRenameOntoTheClientName) {
  ASSERT_TRUE(watch_.Start(override_));
  constexpr int kSaves = 3;
  for (const ShareFile& file : ShareFiles()) {
    SCOPED_TRACE(file.name);
    const std::string final_name = override_ + file.name;
    for (int round = 1; round <= kSaves; ++round) Save(file, round);
    bool renamed = watch_.WaitForLines("MOVED_TO " + final_name, kSaves);
    std::vector<std::string> lines = watch_.Lines();
    std::string seen;
    for (const std::string& line : lines) seen += line + "\n";
    ASSERT_TRUE(renamed) << seen;

    const std::string folder = final_name.substr(0, final_name.find_last_of('/') + 1);
    int renames = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!IsAbout(line, final_name)) continue;
      EXPECT_EQ(line, "MOVED_TO " + final_name) << "the clients' name is only ever renamed onto";
      ++renames;
      // The rename comes from a name in the same folder that was written and closed first.
      ASSERT_GT(i, 0u);
      const std::string from = "MOVED_FROM ";
      ASSERT_EQ(lines[i - 1].rfind(from + folder, 0), 0u) << lines[i - 1];
      const std::string temp = lines[i - 1].substr(from.size());
      EXPECT_NE(temp, final_name);
      bool written = false, closed = false;
      for (size_t j = 0; j + 1 < i; ++j) {
        written = written || lines[j] == "MODIFY " + temp;
        closed = closed || lines[j] == "CLOSE_WRITE,CLOSE " + temp;
      }
      EXPECT_TRUE(written && closed) << temp;
    }
    EXPECT_EQ(renames, kSaves);
    EXPECT_EQ(fs::ListSorted(folder), std::vector<std::string>{final_name.substr(folder.size())})
        << "no temporary file is left";
  }
}

}  // namespace
