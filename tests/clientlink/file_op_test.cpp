// Where a client's file copy may land: the override folder and the server's data folders,
// nothing else of the server folder, however the path text is spelled.
#include "clientlink/file_op.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// A server folder with config, labels and Temp sits next to the override folder. Temp/settings
// links into config, giving a route through a data folder.
class FileOpDestinationTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("HBserver/config/hosts.ini", "[PROGRAMS]\n");
    WriteFile("HBserver/labels/old.png", "");
    WriteFile("MERVO_override/OVERRIDE_TARGET", "");
    fs::CreateDirectories("HBserver/Temp");
    ASSERT_EQ(::symlink("../config", (folder_ + "/HBserver/Temp/settings").c_str()), 0);
  }
  std::optional<std::string> Destination(const std::string& text) {
    // The override folder is spelled with backslashes and a trailing separator, as in the server
    // state.
    return FileOpDestination(folder_ + "/HBserver", folder_ + "\\MERVO_override\\", text);
  }
};

// The data folders match whatever the case ("LABELS" resolves to labels). ".\\", doubled
// separators and mixed slashes are tidied. The override folder is reached through "..\\" in any
// case, even by a detour through logs.
TEST_F(FileOpDestinationTest, DataFoldersAndTheOverrideFolderTakeCopies) {
  struct Case {
    const char* text;
    const char* path;  // below the test folder
  } cases[] = {
      {"logs\\2025\\Jan\\SN1.log", "HBserver/logs/2025/Jan/SN1.log"},
      {"Reports\\SN1.pdf", "HBserver/Reports/SN1.pdf"},
      {"LABELS/SN1.png", "HBserver/labels/SN1.png"},
      {"database\\UnprocessedErrrors.txt", "HBserver/database/UnprocessedErrrors.txt"},
      {".\\Temp\\\\out.txt", "HBserver/Temp/out.txt"},
      {"..\\MERVO_override\\updates\\x64\\a.exe", "MERVO_override/updates/x64/a.exe"},
      {"..\\mervo_override\\a.txt", "MERVO_override/a.txt"},
      {"logs\\..\\..\\MERVO_override\\b.txt", "MERVO_override/b.txt"},
  };
  for (const Case& c : cases) {
    // value_or puts "refused" into the failure message instead of an empty optional.
    EXPECT_EQ(Destination(c.text).value_or("refused"), folder_ + "/" + c.path) << c.text;
  }
}

// Refused: config and TFTP, the server folder itself and files at its top, unknown folders, a bare
// data folder, climbs back out, the link into config, the override folder itself, other siblings,
// absolute or drive-lettered paths, and empty text.
TEST_F(FileOpDestinationTest, EverythingElseIsRefused) {
  for (const char* text : {
           "config\\hosts.ini",
           "CONFIG\\dhcp.ini",
           "TFTP\\x64\\pxeboot.n12",
           "hbserver",
           "HBserver.log",
           "backup\\a.log",
           "logs",
           "logs\\..\\config\\hosts.ini",
           "Temp\\settings\\hosts.ini",
           "..\\MERVO_override",
           "..\\Other\\a.txt",
           "..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd",
           "\\etc\\passwd",
           "/etc/passwd",
           "C:\\HBserver\\logs\\a.log",
           "logs\\C:a.log",
           "",
       }) {
    EXPECT_FALSE(Destination(text)) << text;
  }
}

TEST_F(FileOpDestinationTest, WithoutOverrideFolderOnlyDataFolders) {
  // With no override folder, the climb into it is refused while data folders still take copies.
  EXPECT_FALSE(FileOpDestination(folder_ + "/HBserver", "", "..\\MERVO_override\\a.txt"));
  EXPECT_TRUE(FileOpDestination(folder_ + "/HBserver", "", "logs\\a.txt"));
}

}  // namespace
