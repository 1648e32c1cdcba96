// Update lists: the categories and packages read from the markup, their bounds, package file
// names, and the category lines counted against the download folder.
#include "imaging/update_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// Three categories and nine update entries; the tests expect five packages from them, because the
// entry without a url and those with category 11, 0 and x yield none.
const char kList[] =
    "<?xml version=\"1.0\"?>\n"
    "<updatelist>\n"
    " <categories>\n"
    "  <category id=\"1\">Security Updates</category>\n"
    "  <category id=\"2\">Critical Updates</category>\n"
    "  <category id=\"3\">Drivers</category>\n"
    " </categories>\n"
    " <update category=\"3\"><title>Intel NIC</title><url>http://dl.example/d/nic.cab</url></update>\n"
    " <update category=\"1\"><url>http://dl.example/s/kb501.msu</url></update>\n"
    " <update category=\"3\"><url> http://dl.example/d/gpu.cab?sig=a/b </url></update>\n"
    " <update category=\"2\"><title>no address</title></update>\n"
    " <update category=\"2\"><url>http://dl.example/c/kb502.msu</url></update>\n"
    " <update category=\"3\"><url>http://dl.example/d/audio.cab</url></update>\n"
    " <update category=\"11\"><url>http://dl.example/x/eleven.msu</url></update>\n"
    " <update category=\"0\"><url>http://dl.example/x/zero.msu</url></update>\n"
    " <update category=\"x\"><url>http://dl.example/x/letter.msu</url></update>\n"
    "</updatelist>\n";

// Collects each package's category number in list order, so one comparison checks both which
// entries were kept and their order.
std::vector<int> CategoriesOf(const UpdateList& list) {
  std::vector<int> numbers;
  for (const UpdatePackage& package : list.packages) numbers.push_back(package.category);
  return numbers;
}

TEST(UpdateListTest, CategoriesAndPackagesAreReadInOrder) {
  UpdateList list = ParseUpdateList(kList);
  EXPECT_EQ(list.categories, (std::vector<std::string>{"Security Updates", "Critical Updates", "Drivers"}));
  // Traced: nic 3, kb501 1, gpu 3, the entry without an address skipped, kb502 2, audio 3; the
  // entries with category 11, 0 and x are dropped.
  EXPECT_EQ(CategoriesOf(list), (std::vector<int>{3, 1, 3, 2, 3}));
  ASSERT_EQ(list.packages.size(), 5u);
  EXPECT_EQ(list.packages[0].address, "http://dl.example/d/nic.cab");
  // The blanks around this url are trimmed, while the query with its own slash stays part of the
  // address.
  EXPECT_EQ(list.packages[2].address, "http://dl.example/d/gpu.cab?sig=a/b");
  // The entry without an address does not take the next entry's.
  EXPECT_EQ(list.packages[3].address, "http://dl.example/c/kb502.msu");

  // A name is taken up to the next "<" as it is, blanks included.
  EXPECT_EQ(ParseUpdateList("<categories><c id=\"1\"> Feature  Packs </c></categories>").categories,
            std::vector<std::string>{" Feature  Packs "});

  // Empty input gives an empty list, and a name with no "<" after it gives no category.
  EXPECT_TRUE(ParseUpdateList("").packages.empty());
  EXPECT_TRUE(ParseUpdateList("<categories><c id=\"1\">Never closed").categories.empty());
}

TEST(UpdateListTest, BoundsAreKept) {
  // Eleven categories: the eleventh can hold no package and is left out.
  std::string block = "<categories>";
  // Builds ids 1 to 11, named C1 to C11, in one categories block.
  for (int i = 1; i <= 11; ++i) block += "<c id=\"" + std::to_string(i) + "\">C" + std::to_string(i) + "</c>";
  block += "</categories>";
  EXPECT_EQ(ParseUpdateList(block).categories.size(), 10u);

  // A name is cut to 63 characters; a name beyond the block's first 1,023 characters is not read.
  const std::string long_name(70, 'n');
  // The first category ends 96 characters in (12 + 10 + 70 + 4), so the 1,000 blanks put the
  // second one's mark at character 1,096, past the 1,023 that are read.
  std::string wide = "<categories><c id=\"1\">" + long_name + "</c>" + std::string(1000, ' ') +
                     "<c id=\"2\">Too far</c></categories>";
  EXPECT_EQ(ParseUpdateList(wide).categories, std::vector<std::string>{long_name.substr(0, 63)});

  // An address of 259 characters is kept, one of 260 is dropped rather than cut.
  const std::string prefix = "http://dl.example/";
  // Both lengths include the 18-character prefix, so fits is exactly 259 characters and over
  // exactly 260.
  const std::string fits = prefix + std::string(259 - prefix.size(), 'a');
  const std::string over = prefix + std::string(260 - prefix.size(), 'b');
  // Three packages: category 10 with the 259-character address, category 1 with the 260-character
  // one, and category 100, which is out of bounds; only the first is kept.
  UpdateList list = ParseUpdateList("<u category=\"10\"><url>" + fits + "</url></u><u category=\"1\"><url>" + over +
                                    "</url></u><u category=\"100\"><url>http://x/y</url></u>");
  ASSERT_EQ(list.packages.size(), 1u);
  EXPECT_EQ(list.packages[0].category, 10);
  EXPECT_EQ(list.packages[0].address, fits);

  // Marks inside the categories block are no packages.
  EXPECT_TRUE(
      ParseUpdateList("<categories><c id=\"1\" category=\"1\"><url>http://x/a</url>A</c></categories>").packages.empty());
}

// Each address gives the name after its last slash, with any query or fragment removed first, as
// the gpu cases show; an empty result, "." or "..", or a name holding a backslash gives no name.
TEST(UpdateListTest, PackageFileNamesStayInTheDownloadFolder) {
  const struct {
    const char* address;
    std::optional<std::string> name;
  } cases[] = {
      {"http://dl.example/s/kb501.msu", "kb501.msu"},
      {"http://dl.example/d/gpu.cab?sig=a/b", "gpu.cab"},
      {"http://dl.example/d/gpu.cab#part", "gpu.cab"},
      {"kb503.msu", "kb503.msu"},
      {"http://dl.example/s/", std::nullopt},
      {"http://dl.example/s/?file=a.msu", std::nullopt},
      {"http://dl.example/s/.", std::nullopt},
      {"http://dl.example/..", std::nullopt},
      {"http://dl.example/s/..\\..\\config\\HBServer.ini", std::nullopt},
      {"http://dl.example/s/a\\b.msu", std::nullopt},
  };
  // Streaming the address names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(PackageFileName(c.address), c.name) << c.address;
}

class UpdateCountTest : public TempFolderTest {};

TEST_F(UpdateCountTest, TheThirdCategoryShowsItsOwnEntries) {
  const std::string override_folder = folder_ + "\\MERVO_override\\";
  const std::string folder = UpdateDownloadFolder(override_folder, "Windows 10");
  EXPECT_EQ(folder, override_folder + "WIM\\Updates\\Windows 10");
  EXPECT_EQ(UpdateListPath(override_folder, "Windows 10"), override_folder + "WIM\\Updates\\Windows 10.ul");
  WriteFile("MERVO_override/WIM/Updates/Windows 10/nic.cab", "cab");
  WriteFile("MERVO_override/WIM/Updates/Windows 10/audio.cab", "");  // empty: not downloaded
  // Of the five packages, nic.cab and kb502.msu are on disk with content, while kb501.msu and
  // gpu.cab are absent.
  WriteFile("MERVO_override/WIM/Updates/Windows 10/kb502.msu", "msu");

  WriteFile("MERVO_override/WIM/Updates/Windows 10.ul", kList);
  // Reads the .ul file written above and counts, per category, its packages and those whose file
  // is present with content.
  const std::optional<UpdateListRead> read = ReadUpdateList(override_folder, "Windows 10");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->list.packages.size(), 5u);
  const std::vector<CategoryCount>& counts = read->counts;
  ASSERT_EQ(counts.size(), 3u);
  // Security: kb501 is missing, 0 of 1. Critical: kb502 is present, 1 of 1, and the entry without
  // an address is no package. Drivers: nic, gpu and audio, of which only nic has content, 1 of 3.
  const struct {
    const char* name;
    int packages;
    int downloaded;
  } expected[] = {{"Security Updates", 1, 0}, {"Critical Updates", 1, 1}, {"Drivers", 3, 1}};
  for (size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].name, expected[i].name);
    EXPECT_EQ(counts[i].packages, expected[i].packages) << expected[i].name;
    EXPECT_EQ(counts[i].downloaded, expected[i].downloaded) << expected[i].name;
  }
  // A system with no list file, a name that climbs out with ..\, and an empty folder each give no
  // result.
  EXPECT_FALSE(ReadUpdateList(override_folder, "Windows 11"));
  EXPECT_FALSE(ReadUpdateList(override_folder, "..\\Windows 10"));
  EXPECT_FALSE(ReadUpdateList("", "Windows 10"));
}

TEST(UpdateListTest, CategoryLinesLineUpUnderTheHeading) {
  // The name is padded to 33 characters (Security Updates is 16 plus 17 blanks) and the package
  // count to 17, so both lines put their numbers in the same columns.
  EXPECT_EQ(CategoryLine({"Security Updates", 2, 0}), "Security Updates                 2                0");
  EXPECT_EQ(CategoryLine({"Drivers", 12, 10}), "Drivers                          12               10");
  EXPECT_EQ(CategoryHeading(),
            "Update Category                              Update Count         Downloaded          ");
}

}  // namespace
