// The Help items: the maker's pages on the site's SUPPORT_PAGES host, and the documents of
// the server folder with the box that explains a missing one.
#include "console/shell_commands.h"

#include <gtest/gtest.h>

#include "console/shell.h"
#include "foundation/hosts.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

class ShellCommandsTest : public TempFolderTest {
 protected:
  // RegisterShellCommands binds the Help items on GetShell(), the shell shared by these tests,
  // before each one.
  void SetUp() override {
    TempFolderTest::SetUp();
    RegisterShellCommands();
  }
  ScriptedConsole console_;
};

struct SupportItem {
  int command;
  const char* title;
  const char* page;
};
// Each item's title is also the title of its box when no host is configured.
const SupportItem kSupportItems[] = {
    {10396, "Support Request", "support"},
    {10397, "Knowledge Base", "knowledge-base"},
    {10398, "Feature Request", "feature-request"},
};

TEST_F(ShellCommandsTest, SupportPagesOpenOnTheConfiguredHost) {
  WriteFile("config/hosts.ini", "[HOSTS]\nSUPPORT_PAGES = \"127.0.0.1:9\"\n");
  LoadHosts();
  std::vector<std::string> expected;
  for (const SupportItem& item : kSupportItems) {
    EXPECT_TRUE(GetShell().Dispatch(item.command));
    expected.push_back(std::string("https://127.0.0.1:9/") + item.page);
  }
  EXPECT_EQ(console_.Documents(), expected);
  EXPECT_TRUE(console_.Boxes().empty());
}

TEST_F(ShellCommandsTest, SupportPagesWithoutAHostExplainWhy) {
  // Without hosts.ini there is no SUPPORT_PAGES. Dispatch still reports each item as handled, but
  // shows a box titled after it instead of opening a page.
  LoadHosts();
  for (const SupportItem& item : kSupportItems) EXPECT_TRUE(GetShell().Dispatch(item.command));
  EXPECT_TRUE(console_.Documents().empty());
  ASSERT_EQ(console_.Boxes().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(console_.Boxes()[i].title, kSupportItems[i].title);
    EXPECT_EQ(console_.Boxes()[i].text, "The support pages are not configured in config/hosts.ini (SUPPORT_PAGES).");
  }
}

TEST_F(ShellCommandsTest, DocumentsOpenOrSayTheyAreMissing) {
  WriteFile("Notice.txt", "notice");
  // A document present in the folder is opened; a missing one raises an "Action: open" box naming
  // the file and adds no document.
  EXPECT_TRUE(GetShell().Dispatch(10487));
  ASSERT_EQ(console_.Documents().size(), 1u);
  EXPECT_NE(console_.Documents()[0].find("Notice.txt"), std::string::npos);
  EXPECT_TRUE(GetShell().Dispatch(4011));
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Action: open");
  EXPECT_EQ(console_.Boxes()[0].text, "The specified file was not found.\r\nDU_Rododi.pdf");
  EXPECT_EQ(console_.Documents().size(), 1u);
}

}  // namespace
