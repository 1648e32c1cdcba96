/*
 * Checks the fixed grade-parameter catalogue: its size and sampled rows at set positions, which
 * entries each drive type's list keeps by mask, and the text rows those lists show.
 * GradeParameterEntries filters the catalogue by drive type, and GradeParameterRows turns the same
 * entries into display text.
 */
#include "profiles/grade_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(GradeCatalogue, HoldsTheEntriesInTheirOrder) {
  const std::vector<GradeCatalogueEntry>& c = GradeParameterCatalogue();
  // The 118 entries are pinned by position. Each sampled row fixes its id, group, mask, name and
  // vendor.
  ASSERT_EQ(c.size(), 118u);
  constexpr int kAll = kCatalogueAta | kCatalogueScsi | kCatalogueNvme;
  const struct {
    size_t index;
    int id, group, mask;
    const char* name;
    const char* vendor;
  } rows[] = {
      {0, 500, 0, kAll, "HEALTH", ""},
      {7, 507, 0, kCatalogueScsi, "ERASURE SOFT ERROR COUNT", ""},
      {13, 0, 1, kAll, "----------------------", ""},
      {17, 22, 0, kCatalogueAta, "DELL Helium", ""},
      {18, 0, 1, kCatalogueAta | kCatalogueScsi, "----------------------", ""},
      {23, 0, 1, kAll, "----------------------", ""},
      {35, 177, 1, kCatalogueAta, "Wear Leveling Count", "SAMSUNG"},
      {43, 202, 1, kCatalogueAta, "SSD Mode Status ", "SAMSUNG"},
      {45, 230, 1, kCatalogueAta | kCatalogueScsi, "Media Wearout Indicator", ""},
      {51, 0, 2, kCatalogueAta | kCatalogueNvme, "----------------------", ""},
      {105, 240, 2, kCatalogueAta, "Transfer Error Rate", "FUJITSU"},
      {117, 304, 2, kCatalogueNvme, "NVME Backup Device Failed", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    const GradeCatalogueEntry& e = c.at(r.index);
    EXPECT_EQ(e.id, r.id);
    EXPECT_EQ(e.group, r.group);
    EXPECT_EQ(e.mask, r.mask);
    EXPECT_STREQ(e.name, r.name);
    EXPECT_STREQ(e.vendor, r.vendor);
  }
  // The four separator rows at 13, 18, 23 and 51 are the only entries with id 0.
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const GradeCatalogueEntry& e) { return e.id == 0; }), 4);
}

// A set collapses the separators, which all share id 0, into one entry.
std::set<int> Ids(int type) {
  std::set<int> ids;
  for (const GradeCatalogueEntry& e : GradeParameterEntries(type)) ids.insert(e.id);
  return ids;
}

// Type 1's list holds groups 0 and 1 only. Type 3 matches no mask bit, so its list is empty.
TEST(GradeCatalogue, ListsTheEntriesOfEachDriveType) {
  const std::set<int> scsi = Ids(1);
  for (const GradeCatalogueEntry& e : GradeParameterEntries(1)) EXPECT_LE(e.group, 1) << e.name;
  for (int id : {507, 700, 701, 702, 5, 9, 194, 230, 231}) EXPECT_TRUE(scsi.count(id)) << id;
  EXPECT_FALSE(scsi.count(12));
  const std::set<int> nvme = Ids(2);
  for (int id : {300, 301, 302, 303, 304, 12, 170, 243}) EXPECT_TRUE(nvme.count(id)) << id;
  for (int id : {1, 2, 3, 4, 22, 507}) EXPECT_FALSE(nvme.count(id)) << id;
  const std::set<int> ata = Ids(0);
  for (int id : {300, 507, 700}) EXPECT_FALSE(ata.count(id)) << id;
  EXPECT_TRUE(GradeParameterEntries(3).empty());
}

TEST(GradeCatalogue, RowsReadIdNameAndVendor) {
  const std::vector<std::string> rows = GradeParameterRows(0);
  // The id is right-aligned in three characters before " - ". A vendor follows two spaces, in
  // parentheses, and the name's trailing space is kept, so "SSD Mode Status " shows three spaces.
  // Separators show only dashes.
  for (const char* row : {"500 - HEALTH", "  1 - Read Error Rate", "177 - Wear Leveling Count  (SAMSUNG)",
                          "202 - SSD Mode Status   (SAMSUNG)", " 22 - DELL Helium", "----------------------"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
  EXPECT_EQ(rows.front(), "500 - HEALTH");
}

}  // namespace
