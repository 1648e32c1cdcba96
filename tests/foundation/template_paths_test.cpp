#include "foundation/template_paths.h"

#include <gtest/gtest.h>

#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

class TemplatePathsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    State().override_folder = "MERVO_override\\";
    SetAlternateConfigRoot("");
  }
  void TearDown() override {
    State().override_folder.clear();
    SetAlternateConfigRoot("");
    TempFolderTest::TearDown();
  }
  // Reads the whole log on each call, so any earlier line in this test also matches.
  bool LogHas(const std::string& line) { return ReadFile("HBserver.log").find(line) != std::string::npos; }
};

// With an empty name the call succeeds, returns the kind's folder as path with its filter, and
// logs the base path.
TEST_F(TemplatePathsTest, EveryKindHasItsFolderAndFilter) {
  struct Case {
    TemplateKind kind;
    const char* filter;
    const char* folder;
  };
  const Case cases[] = {
      {TemplateKind::kReport, "*.tpl", "ReportTemplates"},   {TemplateKind::kUserFields, "*.usr", "UserFieldTemplates"},
      {TemplateKind::kLabel, "*.lbl", "LabelTemplates"},     {TemplateKind::kQr, "*.qrt", "QRTemplates"},
      {TemplateKind::kBurnIn, "*.bit", "BIT"},               {TemplateKind::kSystemCondition, "*.scnd", "SystemCondition"},
      {TemplateKind::kDatabase, "*.ini", "Database"},        {TemplateKind::kPxe, "*.pxe", "PXE"},
      {TemplateKind::kPrivileges, "*.pvg", "Privileges"},
  };
  for (const Case& c : cases) {
    std::string path, filter;
    EXPECT_TRUE(FindTemplateFilePath("", c.kind, path, &filter));
    EXPECT_EQ(path, c.folder);
    EXPECT_EQ(filter, c.filter);
    EXPECT_STREQ(TemplateFilter(c.kind), c.filter);
    EXPECT_STREQ(TemplateFolderName(c.kind), c.folder);
  }
  EXPECT_TRUE(LogHas("FindTemplateFilePath - base_path =  Privileges\n"));
}

// Each case puts the same name in some of the places; the first place of the search wins.
TEST_F(TemplatePathsTest, SearchOrderAndTheStepThatFoundIt) {
  struct Case {
    TemplateKind kind;
    std::vector<std::string> files;  // below the test folder
    const char* expected;            // path text, or "" for not found
    int step;
  };
  const Case cases[] = {
      {TemplateKind::kPxe, {"MERVO_override/PXE/a.pxe", "PXE/a.pxe", "config/a.pxe"}, "MERVO_override\\PXE\\a.pxe", 0},
      {TemplateKind::kUserFields, {"MERVO_override/UserFieldTemplates/a.usr", "UserFieldTemplates/a.usr"},
       "MERVO_override\\UserFieldTemplates\\a.usr", 0},
      {TemplateKind::kSystemCondition, {"MERVO_override/SystemCondition/a.scnd"},
       "MERVO_override\\SystemCondition\\a.scnd", 0},
      // Report templates are the server's own: the override folder is not theirs.
      {TemplateKind::kReport, {"MERVO_override/ReportTemplates/a.tpl", "ReportTemplates/a.tpl"},
       "ReportTemplates\\a.tpl", 1},
      {TemplateKind::kReport, {"MERVO_override/ReportTemplates/a.tpl"}, "", -1},
      {TemplateKind::kPxe, {"PXE/a.pxe", "config/a.pxe"}, "PXE\\a.pxe", 1},
      {TemplateKind::kLabel, {"LabelTemplates/other.lbl", "config/a.lbl"}, "config\\a.lbl", 3},
      {TemplateKind::kQr, {}, "", -1},
  };
  // Every case clears all searched folders first so files from the last case cannot be found.
  for (const Case& c : cases) {
    RemoveTree(folder_ + "/MERVO_override");
    for (const char* dir : {"PXE", "UserFieldTemplates", "SystemCondition", "ReportTemplates", "LabelTemplates", "config"}) {
      RemoveTree(folder_ + "/" + dir);
    }
    for (const std::string& f : c.files) WriteFile(f, "x");
    // path starts as "stale" so the test shows a failed search sets it to empty.
    std::string path = "stale";
    EXPECT_EQ(FindTemplateFilePath("a", c.kind, path), c.step >= 0) << c.expected;
    EXPECT_EQ(path, c.expected);
    // The logged number names the place that matched, and so checks the search order as well as
    // the result.
    if (c.step >= 0) {
      EXPECT_TRUE(LogHas("FindTemplateFilePath - outpath " + std::to_string(c.step) + " =  " + c.expected + "\n"));
    }
  }
}

// The empty ReportTemplates/cert.tpl does not count, so config/cert.tpl is found. A name with a
// dot is used as given, without .tpl added.
TEST_F(TemplatePathsTest, EmptyFilesAreSkippedAndNamesWithADotKeepTheirExtension) {
  WriteFile("ReportTemplates/cert.tpl", "");
  WriteFile("config/cert.tpl", "[REPORT_TEMPLATE]");
  WriteFile("ReportTemplates/cert.v2", "x");
  std::string path;
  ASSERT_TRUE(FindTemplateFilePath("cert", TemplateKind::kReport, path));
  EXPECT_EQ(path, "config\\cert.tpl");
  ASSERT_TRUE(FindTemplateFilePath("cert.v2", TemplateKind::kReport, path));
  EXPECT_EQ(path, "ReportTemplates\\cert.v2");
}

// With no LabelTemplates folder of the server's own, alt/LabelTemplates is searched in its place
// and alt/config is step 2. An empty name returns the alternate folder.
TEST_F(TemplatePathsTest, AlternateRootStandsInForAMissingFolderAndItsConfig) {
  WriteFile("alt/LabelTemplates/drive.lbl", "x");
  WriteFile("alt/config/only.lbl", "x");
  SetAlternateConfigRoot("alt");
  std::string path;
  ASSERT_TRUE(FindTemplateFilePath("drive", TemplateKind::kLabel, path));
  EXPECT_EQ(path, "alt\\LabelTemplates\\drive.lbl");
  ASSERT_TRUE(FindTemplateFilePath("only", TemplateKind::kLabel, path));
  EXPECT_EQ(path, "alt\\config\\only.lbl");
  EXPECT_TRUE(LogHas("FindTemplateFilePath - outpath 2 =  alt\\config\\only.lbl\n"));
  ASSERT_TRUE(FindTemplateFilePath("", TemplateKind::kLabel, path));
  EXPECT_EQ(path, "alt\\LabelTemplates");

  // A folder of the server's own wins over the alternate root.
  WriteFile("LabelTemplates/drive.lbl", "x");
  ASSERT_TRUE(FindTemplateFilePath("drive", TemplateKind::kLabel, path));
  EXPECT_EQ(path, "LabelTemplates\\drive.lbl");
}

// Names with .., a slash or backslash, or a leading slash are refused and path is set empty. This
// holds even where a file exists at the target, such as secret.pxe or PXE/sub/a.pxe.
TEST_F(TemplatePathsTest, NamesThatLeaveTheFolderAreRefused) {
  WriteFile("secret.pxe", "x");
  WriteFile("PXE/sub/a.pxe", "x");
  WriteFile("config/x.tpl", "x");
  for (const char* name : {"../x", "..\\x", "../secret", "sub/a", "sub\\a", "/etc/passwd", ".."}) {
    std::string path = "stale";
    EXPECT_FALSE(FindTemplateFilePath(name, TemplateKind::kPxe, path)) << name;
    EXPECT_EQ(path, "") << name;
  }
  std::string path;
  // config/x.tpl exists, but a name reaching it through .. is refused for report templates too.
  EXPECT_FALSE(FindTemplateFilePath("../config/x", TemplateKind::kReport, path));
}

// With an empty name, the override's PXE folder is returned when it exists. User field templates
// with no override folder fall back to UserFieldTemplates.
TEST_F(TemplatePathsTest, OverrideFolderGivesTheClientKindsTheirFolder) {
  WriteFile("MERVO_override/PXE/a.pxe", "x");
  std::string path;
  ASSERT_TRUE(FindTemplateFilePath("", TemplateKind::kPxe, path));
  EXPECT_EQ(path, "MERVO_override\\PXE");
  ASSERT_TRUE(FindTemplateFilePath("", TemplateKind::kUserFields, path));
  EXPECT_EQ(path, "UserFieldTemplates");
}

}  // namespace
