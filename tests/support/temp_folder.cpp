/*
 * Gives each test a fresh mkdtemp folder under /tmp as its working directory and restores the
 * previous directory afterwards. The folder is removed unless HB_KEEP_TEST_FOLDERS is set.
 */
#include "support/temp_folder.h"

#include <ftw.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "foundation/log.h"
#include "platform/fs.h"

// Depth-first without following links, so files are removed before their folders and nothing
// outside the tree is touched.
void RemoveTree(const std::string& path) {
  ::nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

void TempFolderTest::SetUp() {
  char cwd[PATH_MAX];
  // Falls back to "/" when getcwd fails.
  previous_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
  char pattern[] = "/tmp/hbtest.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  folder_ = pattern;
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
  ResetLogFirstWrite();
}

void TempFolderTest::TearDown() {
  // When the old directory cannot be entered again, the folder is left in place.
  if (::chdir(previous_.c_str()) != 0) return;
  if (!::getenv("HB_KEEP_TEST_FOLDERS")) RemoveTree(folder_);
}

void TempFolderTest::WriteFile(const std::string& path, const std::string& bytes) {
  auto slash = path.find_last_of('/');
  // Parent folders are created first, so nested paths can be written directly.
  if (slash != std::string::npos) fs::CreateDirectories(path.substr(0, slash));
  ASSERT_TRUE(fs::SaveFile(path, bytes)) << path;
}

std::string TempFolderTest::ReadFile(const std::string& path) {
  std::string bytes;
  fs::ReadFile(path, bytes);
  return bytes;
}
