/*
 * Tests the process-wide active database model. Loading a saved profile publishes a shared
 * read-only snapshot, and a failed load leaves the previous snapshot in place. Looking a profile
 * up by file name makes the found model the active one. Concurrent loads never show a reader a
 * model that mixes two profiles. Each test starts and ends with no active model. The fixture saves
 * three profiles whose server and single drive table both carry the profile's name, so a reader
 * can spot a mixed model by comparing the two.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "database/active_database.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

namespace {

class ActiveDatabaseTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Clears whatever model is active so that every test begins from nullptr, as the first
    // expectation of the load test requires.
    SetActiveDatabase(nullptr);
    // "Prod" is a prefix of "Production", which lets the matching test show that a name must match
    // a whole file name, not its start.
    for (const char* name : {"Production", "Prod", "Data"}) Save(name, name);
  }
  void TearDown() override {
    SetActiveDatabase(nullptr);
    TempFolderTest::TearDown();
  }
  // A profile whose single drive table is named after the profile.
  static void Save(const std::string& name, const std::string& table) {
    DatabaseProfile p;
    p.server = name;
    p.mappings = {{table, "serial", "varchar(64)", kDeviceFields, "Serial Number"}};
    // A fatal assertion in this void helper returns only from Save, so SetUp carries on with the
    // other profiles after a failed save.
    ASSERT_TRUE(SaveDatabaseConfig(p, name));
  }
};

TEST_F(ActiveDatabaseTest, LoadPublishesAndFailureKeepsThePrevious) {
  EXPECT_EQ(ActiveDatabase(), nullptr);
  ASSERT_EQ(LoadActiveDatabase("Production"), 1);
  std::shared_ptr<const DatabaseModel> first = ActiveDatabase();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->profile.server, "Production");
  EXPECT_EQ(first->tables.at(0).kind, kTableDrive);
  // A load that fails returns 0 and leaves the very same pointer published, not a copy and not
  // nullptr.
  EXPECT_EQ(LoadActiveDatabase("Missing"), 0);
  EXPECT_EQ(ActiveDatabase(), first);
  ASSERT_EQ(LoadActiveDatabase("Prod"), 1);
  // The old shared_ptr keeps its model alive and unchanged after another profile is published, so
  // readers holding it are unaffected.
  EXPECT_EQ(first->profile.server, "Production") << "a snapshot taken before the switch stays whole";
  EXPECT_EQ(ActiveDatabase()->profile.server, "Prod");
}

TEST_F(ActiveDatabaseTest, ProfileIsMatchedByWholeFileNameIgnoringCase) {
  ASSERT_EQ(LoadActiveDatabase("Production"), 1);
  std::shared_ptr<const DatabaseModel> production = ActiveDatabase();
  const struct {
    const char* asked;
    const char* server;  // nullptr: none
    bool same_snapshot;
  } kCases[] = {
      {"production", "Production", true},  {"PRODUCTION.INI", "Production", true},
      {"Prod", "Prod", false},             {"Data", "Data", false},
      {"Missing", nullptr, false},
  };
  for (const auto& c : kCases) {
    // Every case starts from the Production snapshot, so a case that switched profiles does not
    // change what the next case sees.
    SetActiveDatabase(production);
    std::shared_ptr<const DatabaseModel> model = DatabaseForProfile(c.asked);
    if (!c.server) {
      EXPECT_EQ(model, nullptr) << c.asked;
      EXPECT_EQ(ActiveDatabase(), production) << c.asked;
      continue;
    }
    ASSERT_NE(model, nullptr) << c.asked;
    EXPECT_EQ(model->profile.server, c.server) << c.asked;
    // Asking for the profile already active, in any case and with or without ".ini", hands back
    // the same pointer; another name loads a new model, which then becomes active.
    EXPECT_EQ(model == production, c.same_snapshot) << c.asked;
    EXPECT_EQ(ActiveDatabase(), model) << c.asked;
  }
}

// Loads from several threads while readers walk the snapshot: every load succeeds and
// every snapshot a reader holds is one whole profile.
TEST_F(ActiveDatabaseTest, ConcurrentLoadsAndReaders) {
  SetSleepScale(0.01);
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread reader([&] {
    while (!done) {
      std::shared_ptr<const DatabaseModel> m = ActiveDatabase();
      // Save gives each profile's first table the same name as its server, so any difference
      // between them means the reader got a mixed model.
      if (m && m->tables.at(0).name != m->profile.server) ++mixed;
    }
  });
  std::vector<std::thread> loaders;
  std::atomic<int> loaded{0};
  for (int t = 0; t < 3; ++t) {
    loaders.emplace_back([&, t] {
      // Odd t loads "Prod" and even t loads "Production", so threads 0 and 2 race thread 1; 3
      // threads × 10 loads × 1 per success gives the expected 30.
      for (int i = 0; i < 10; ++i) loaded += LoadActiveDatabase(t % 2 ? "Prod" : "Production");
    });
  }
  for (std::thread& t : loaders) t.join();
  done = true;
  reader.join();
  SetSleepScale(1);
  EXPECT_EQ(loaded, 30);
  EXPECT_EQ(mixed, 0);
}

}  // namespace
