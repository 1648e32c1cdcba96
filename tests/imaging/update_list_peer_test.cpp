// The downloads of an update list from the test web server on loopback: every package fetched
// once into the list's folder, category by category, a missing one left uncounted and tried
// again on the next run, and a stop between packages.
#include <string>
#include <utility>
#include <vector>

#include "imaging/update_list.h"
#include "updates/update_peer.h"

namespace {

class UpdateListPeerTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    override_ = folder_ + "\\MERVO_override\\";
    for (const auto& [name, size] : kPackages) WriteFile("web/ms/" + std::string(name), Pattern(size, size % 7));
    std::string list =
        "<updatelist>\n<categories>\n <category id=\"1\">Security Updates</category>\n"
        " <category id=\"2\">Critical Updates</category>\n <category id=\"3\">Drivers</category>\n</categories>\n";
    const std::pair<int, std::string> entries[] = {
        {3, "/ms/nic.cab"}, {1, "/ms/kb501.msu"}, {3, "/ms/missing.cab"}, {3, "/ms/gpu.cab?sig=a/b"}};
    for (const auto& [category, path] : entries) {
      list += FormatText(" <update category=\"%d\"><url>%s</url></update>\n", category, Address(path).c_str());
    }
    list += "</updatelist>\n";
    WriteFile("MERVO_override/WIM/Updates/Windows 10.ul", list);
  }

  int Run(std::vector<std::pair<size_t, std::string>>& shown, const std::atomic<bool>& stop) {
    return DownloadUpdateList(override_, "Windows 10", [&](size_t index, const std::string& line) {
      shown.emplace_back(index, line);
    }, stop);
  }
  int Requested(const std::string& path) { return Count(Requests(), "GET " + path + " "); }

  static constexpr std::pair<const char*, size_t> kPackages[] = {
      {"nic.cab", 120000}, {"kb501.msu", 5000}, {"gpu.cab", 70000}};
  std::string override_;
};

TEST_F(UpdateListPeerTest, EveryPackageIsFetchedOnceAndAMissingOneAgain) {
  std::atomic<bool> stop{false};
  std::vector<std::pair<size_t, std::string>> shown;
  EXPECT_EQ(Run(shown, stop), 3);
  for (const auto& [name, size] : kPackages) {
    EXPECT_TRUE(ReadFile("MERVO_override/WIM/Updates/Windows 10/" + std::string(name)) == Pattern(size, size % 7))
        << name;
  }
  // No temporary file is left, and the missing package left nothing behind.
  EXPECT_EQ(fs::ListSorted("MERVO_override/WIM/Updates/Windows 10"),
            (std::vector<std::string>{"gpu.cab", "kb501.msu", "nic.cab"}));
  // Category 1 first, then the drivers in the file's order, each entry counted as it is
  // reached; the missing one is not counted as downloaded. Only a category's last line shows
  // its whole count.
  const std::vector<std::pair<size_t, std::string>> lines = {
      {0, CategoryLine({"Security Updates", 1, 1})},
      {2, CategoryLine({"Drivers", 1, 1})},
      {2, CategoryLine({"Drivers", 2, 1})},
      {2, CategoryLine({"Drivers", 3, 2})},
  };
  EXPECT_EQ(shown, lines);
  EXPECT_NE(Log().find("DownloadUpdateList: 3 of 4 packages of Windows 10 downloaded\n"), std::string::npos) << Log();
  EXPECT_TRUE(console_.Boxes().empty());

  // The second run fetches only what is still missing.
  shown.clear();
  EXPECT_EQ(Run(shown, stop), 3);
  EXPECT_EQ(Requested("/ms/nic.cab"), 1);
  EXPECT_EQ(Requested("/ms/kb501.msu"), 1);
  EXPECT_EQ(Requested("/ms/gpu.cab?sig=a/b"), 1);
  EXPECT_EQ(Requested("/ms/missing.cab"), 2);
  EXPECT_EQ(shown, lines);

  // An empty file is no download: it is fetched anew.
  WriteFile("MERVO_override/WIM/Updates/Windows 10/nic.cab", "");
  shown.clear();
  EXPECT_EQ(Run(shown, stop), 3);
  EXPECT_EQ(Requested("/ms/nic.cab"), 2);
  EXPECT_EQ(ReadFile("MERVO_override/WIM/Updates/Windows 10/nic.cab").size(), 120000u);
}

TEST_F(UpdateListPeerTest, AStopEndsTheRunBetweenPackages) {
  std::atomic<bool> stop{false};
  std::vector<std::pair<size_t, std::string>> shown;
  EXPECT_EQ(DownloadUpdateList(override_, "Windows 10",
                               [&](size_t index, const std::string& line) {
                                 shown.emplace_back(index, line);
                                 stop.store(true);
                               },
                               stop),
            1);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(fs::ListSorted("MERVO_override/WIM/Updates/Windows 10"), std::vector<std::string>{"kb501.msu"});
  EXPECT_EQ(Requested("/ms/nic.cab"), 0);
  EXPECT_NE(Log().find("DownloadUpdateList: stopped before all packages of Windows 10 were fetched\n"),
            std::string::npos)
      << Log();
}

TEST_F(UpdateListPeerTest, NoListNoOverrideFolderOrNoDownloadFolderFetchesNothing) {
  std::atomic<bool> stop{false};
  EXPECT_EQ(DownloadUpdateList(override_, "Windows 11", {}, stop), -1);
  EXPECT_EQ(DownloadUpdateList("", "Windows 10", {}, stop), -1);
  EXPECT_EQ(DownloadUpdateList(override_, "..\\Windows 10", {}, stop), -1);
  EXPECT_EQ(Count(Requests(), "GET /ms/"), 0);
  EXPECT_EQ(fs::ListSorted("MERVO_override/WIM/Updates"), std::vector<std::string>{"Windows 10.ul"});
  EXPECT_NE(Log().find("DownloadUpdateList: could not read the update list " + override_ +
                       "WIM\\Updates\\Windows 11.ul\n"),
            std::string::npos)
      << Log();

  // A list whose download folder can not be made: nothing fetched, a failure.
  WriteFile("MERVO_override/WIM/Updates/Blocked.ul", ReadFile("MERVO_override/WIM/Updates/Windows 10.ul"));
  WriteFile("MERVO_override/WIM/Updates/Blocked", "a file where the folder belongs");
  EXPECT_EQ(DownloadUpdateList(override_, "Blocked", {}, stop), -1);
  EXPECT_EQ(Count(Requests(), "GET /ms/"), 0);
}

}  // namespace
