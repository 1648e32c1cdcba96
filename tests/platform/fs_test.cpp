#include "platform/fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

class FsTest : public TempFolderTest {};

TEST_F(FsTest, ResolveMapsBackslashesAndMatchesExistingNamesIgnoringCase) {
  WriteFile("Config/dhcp.ini", "x");
  WriteFile("TFTP/x64/pxeboot.n12", "y");
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"config\\dhcp.ini", "Config/dhcp.ini"},
      {"CONFIG\\DHCP.INI", "Config/dhcp.ini"},
      {"config//dhcp.ini", "Config/dhcp.ini"},
      {"tftp\\X64\\PXEBOOT.N12", "TFTP/x64/pxeboot.n12"},
      {".\\config\\dhcp.ini", "Config/dhcp.ini"},
      {"config\\new\\file.txt", "Config/new/file.txt"},
      {"Missing\\Sub", "Missing/Sub"},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::Resolve(c.text), c.expected) << c.text;
}

TEST_F(FsTest, ResolvePrefersTheExactName) {
  // New folders take the spelling of an existing one, so the twins are made directly.
  ASSERT_EQ(::mkdir("config", 0755), 0);
  ASSERT_EQ(::mkdir("Config", 0755), 0);
  WriteFile("config/a.ini", "lower");
  WriteFile("Config/a.ini", "upper");
  EXPECT_EQ(fs::Resolve("Config\\a.ini"), "Config/a.ini");
  EXPECT_EQ(fs::Resolve("config\\a.ini"), "config/a.ini");
}

TEST_F(FsTest, ResolveUnderConfinesToTheBase) {
  WriteFile("base/Logs/one.log", "1");
  WriteFile("outside.txt", "o");
  ASSERT_EQ(::symlink("../outside.txt", "base/link.txt"), 0);
  struct Case {
    const char* text;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"logs\\ONE.log", "base/Logs/one.log"},
      {"Logs/new.log", "base/Logs/new.log"},
      {"", "base"},
      {"..\\outside.txt", nullptr},
      {"Logs\\..\\..\\outside.txt", nullptr},
      {"/etc/passwd", nullptr},
      {"\\etc\\passwd", nullptr},
      {"C:\\Windows\\win.ini", nullptr},
      {"c:boot.ini", nullptr},
      {"link.txt", nullptr},
  };
  for (const Case& c : cases) {
    auto got = fs::ResolveUnder("base", c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.text << " gave " << got.value_or("");
    } else {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(*got, c.expected) << c.text;
    }
  }
}

TEST(CleanNamePart, KeepsNamePartsInsideTheirFolder) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"SN12345", "SN12345"},        {"../../etc/x", ".._.._etc_x"}, {"..", "_"},
      {".", "_"},                    {"", "_"},                      {"a\\b:c*d?e", "a_b_c_d_e"},
      {"line\nbreak", "line_break"}, {"spaces ok", "spaces ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::CleanNamePart(c.value), c.expected) << c.value;
}

TEST_F(FsTest, SaveFileReplacesWholeAndLeavesNoTemporaryFiles) {
  ASSERT_TRUE(fs::SaveFile("a.txt", "first version, longer"));
  ASSERT_TRUE(fs::SaveFile("a.txt", "second"));
  EXPECT_EQ(ReadFile("a.txt"), "second");
  EXPECT_EQ(fs::ListSorted("."), std::vector<std::string>{"a.txt"});
}

TEST_F(FsTest, SaveFileIntoAMissingFolderFailsAndKeepsNothing) {
  EXPECT_FALSE(fs::SaveFile("nofolder/a.txt", "x"));
  EXPECT_TRUE(fs::ListSorted(".").empty());
}

TEST_F(FsTest, TextIsWrittenWithCrLfAndReadBackWithLf) {
  ASSERT_TRUE(fs::SaveText("t.ini", "[A]\nK = 1\r\nL = 2\n"));
  EXPECT_EQ(ReadFile("t.ini"), "[A]\r\nK = 1\r\nL = 2\r\n");
  std::string text;
  ASSERT_TRUE(fs::ReadText("t.ini", text));
  EXPECT_EQ(text, "[A]\nK = 1\nL = 2\n");
  WriteFile("lf.ini", "a\nb\rc\n");
  ASSERT_TRUE(fs::ReadText("lf.ini", text));
  EXPECT_EQ(text, "a\nb\rc\n");
}

// Only regular files are read, never past the limit: a FIFO is not waited on, a device not
// read without end, and a file that outgrows the limit is refused whole.
TEST_F(FsTest, ReadsOnlyRegularFilesUpToTheLimit) {
  WriteFile("exact.bin", std::string(100, 'x'));
  WriteFile("over.bin", std::string(101, 'x'));
  WriteFile("folder/keep", "k");
  ASSERT_EQ(::mkfifo((folder_ + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (folder_ + "/zero").c_str()), 0);
  ASSERT_EQ(::symlink("exact.bin", (folder_ + "/link.bin").c_str()), 0);
  // A sparse file past the default limit costs no disk.
  WriteFile("huge.bin", "");
  ASSERT_EQ(::truncate((folder_ + "/huge.bin").c_str(), static_cast<off_t>(fs::kReadLimit) + 1), 0);
  const struct {
    const char* path;
    size_t limit;
    bool read;
  } cases[] = {
      {"exact.bin", 100, true}, {"over.bin", 100, false}, {"link.bin", 100, true}, {"folder", 100, false},
      {"pipe", 100, false},     {"zero", 100, false},     {"zero", fs::kReadLimit, false},
      {"huge.bin", fs::kReadLimit, false}, {"missing", 100, false},
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(fs::ReadFile(c.path, bytes, c.limit), c.read) << c.path << " " << c.limit;
    EXPECT_EQ(bytes.size(), c.read ? 100u : 0u) << c.path;
    std::string text;
    EXPECT_EQ(fs::ReadText(c.path, text, c.limit), c.read) << c.path << " " << c.limit;
  }
  std::string bytes;
  EXPECT_FALSE(fs::ReadFile("huge.bin", bytes));  // the default limit
  EXPECT_TRUE(fs::ReadFile("over.bin", bytes));
}

TEST_F(FsTest, ListSortedIgnoresCase) {
  for (const char* name : {"b.txt", "A.txt", "c.txt", "B2.txt"}) WriteFile(name, "");
  EXPECT_EQ(fs::ListSorted("."), (std::vector<std::string>{"A.txt", "b.txt", "B2.txt", "c.txt"}));
}

TEST_F(FsTest, NamesWithAnExtensionAreFilesOnlyWithoutTheExtensionSortedIgnoringCase) {
  for (const char* name : {"b.SCR", "a-b.scr", "a.scr", "C.scr", ".scr", "c.scr.bak", "notes.txt"}) WriteFile(name, "x");
  ASSERT_TRUE(fs::CreateDirectories("folder.scr"));
  ASSERT_EQ(::symlink("a.scr", "linked.scr"), 0);
  ASSERT_EQ(::symlink("missing.scr", "dangling.scr"), 0);
  EXPECT_EQ(fs::ListFileNamesWithExtension(folder_, ".scr"),
            (std::vector<std::string>{"a", "a-b", "b", "C", "linked"}));
  EXPECT_EQ(fs::ListFileNamesWithExtension(folder_, ".TXT"), std::vector<std::string>{"notes"});
  EXPECT_TRUE(fs::ListFileNamesWithExtension(folder_ + "/none", ".scr").empty());
}

TEST_F(FsTest, CreateDirectoriesMakesEveryParent) {
  EXPECT_TRUE(fs::CreateDirectories("a\\b\\c"));
  EXPECT_TRUE(fs::IsDirectory("a/b/c"));
  EXPECT_TRUE(fs::CreateDirectories("A\\B\\d"));
  EXPECT_TRUE(fs::IsDirectory("a/b/d"));
}

}  // namespace
