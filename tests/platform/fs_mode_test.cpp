// The modes a whole-file save leaves, the partial read of a file's start and the CR LF
// conversions.
#include <sys/stat.h>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

class FsModeTest : public TempFolderTest {
 protected:
  unsigned ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

TEST_F(FsModeTest, SaveFileGivesTheModeAskedFor) {
  ASSERT_TRUE(fs::SaveFile("new.bin", "secret", 0600));
  EXPECT_EQ(ModeOf("new.bin"), 0600u);
  WriteFile("old.bin", "public");
  ASSERT_EQ(::chmod("old.bin", 0644), 0);
  ASSERT_TRUE(fs::SaveFile("old.bin", "secret now", 0600));
  EXPECT_EQ(ModeOf("old.bin"), 0600u);
  EXPECT_EQ(ReadFile("old.bin"), "secret now");
  ASSERT_TRUE(fs::SaveFile("plain.txt", "text"));
  EXPECT_EQ(ModeOf("plain.txt"), 0644u);
  ASSERT_TRUE(fs::SaveFile("new.bin", "readable again"));
  EXPECT_EQ(ModeOf("new.bin"), 0644u);
}

// The start of a regular file is read up to the limit; a FIFO or a folder is refused at
// once (a FIFO without a writer would otherwise hold the reader for ever).
TEST_F(FsModeTest, ReadFileStartTakesTheStartOfRegularFilesOnly) {
  WriteFile("long.bin", "0123456789");
  WriteFile("short.bin", "abc");
  WriteFile("empty.bin", "");
  WriteFile("folder/keep", "k");
  ASSERT_EQ(::mkfifo((folder_ + "/pipe").c_str(), 0600), 0);
  const struct {
    const char* path;
    size_t limit;
    bool read;
    const char* bytes;
  } cases[] = {
      {"long.bin", 4, true, "0123"},  {"long.bin", 10, true, "0123456789"}, {"long.bin", 64, true, "0123456789"},
      {"short.bin", 64, true, "abc"}, {"empty.bin", 64, true, ""},          {"long.bin", 0, true, ""},
      {"pipe", 64, false, ""},        {"folder", 64, false, ""},            {"missing", 64, false, ""},
  };
  for (const auto& c : cases) {
    std::string bytes = "stale";
    EXPECT_EQ(fs::ReadFileStart(c.path, c.limit, bytes), c.read) << c.path << " " << c.limit;
    if (c.read) {
      EXPECT_EQ(bytes, c.bytes) << c.path << " " << c.limit;
    }
  }
}

TEST(FsCrLf, ConvertsPairsOnlyBothWays) {
  const struct {
    const char* lf;
    const char* crlf;
  } cases[] = {
      {"", ""}, {"a\nb\n", "a\r\nb\r\n"}, {"\n\n", "\r\n\r\n"}, {"lone\rcr\n", "lone\rcr\r\n"}, {"no end", "no end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::ToCrLf(c.lf), c.crlf) << c.lf;
    EXPECT_EQ(fs::FromCrLf(c.crlf), c.lf) << c.lf;
  }
  EXPECT_EQ(fs::FromCrLf("a\r\r\nb\r"), "a\r\nb\r");
}

}  // namespace
