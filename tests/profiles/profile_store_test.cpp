// Loading and saving the active profile: the bytes the clients get, the backup and server
// copies, saves that arrive during a save, and readers that never see half a load.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "profiles/erase_sequences.h"
#include "profiles/profile_format.h"
#include "profiles/product_store.h"
#include "profile_fixture.h"
#include "support/scripted_console.h"

namespace {

class ProfileStoreTest : public ProfileTest {};

// Loading a missing profile returns 1. The first save writes the golden default both to the
// profile and to config/mervox.ini, and makes no backup because nothing was there before.
TEST_F(ProfileStoreTest, AFreshServerWritesTheDefaultProfile) {
  UseProfile("Fresh.pxe");
  EXPECT_EQ(LoadProductINI(0), 1);
  SaveProductINI();
  std::string bytes = ReadFile("MERVO_override/PXE/Fresh.pxe");
  EXPECT_EQ(bytes, Golden("default.pxe"));
  EXPECT_EQ(ReadFile("config/mervox.ini"), bytes);
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/Fresh.pxe.backup"));
  // The first save turned the first-save log switches on in the record too.
  EXPECT_EQ(GetProductSettings()->sn_logname, 1);
}

// An existing file loads with 0. Values it lacks keep what the record held (1234), the save writes
// every section, and the file's earlier bytes go to ".backup".
TEST_F(ProfileStoreTest, AProfileWithOnlyACommentKeepsEveryValueAndIsRewrittenWhole) {
  WriteFile("MERVO_override/PXE/Bare.pxe", "[COMMENT]\r\nCOMMENT1 = \"bare\"\r\n");
  UseProfile("Bare.pxe");
  UpdateProductSettings([](ProductSettings& s) { s.recycler_glist = 1234; });
  EXPECT_EQ(LoadProductINI(0), 0);
  EXPECT_EQ(GetProductSettings()->comment1, "bare");
  EXPECT_EQ(GetProductSettings()->recycler_glist, 1234);
  SaveProductINI();
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Bare.pxe"), Golden("comment_only_saved.pxe"));
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Bare.pxe.backup"), "[COMMENT]\r\nCOMMENT1 = \"bare\"\r\n");
}

// A save before any load writes nothing.
TEST_F(ProfileStoreTest, NoSaveBeforeTheFirstLoad) {
  UseProfile("Early.pxe");
  SaveProductINI();
  EXPECT_FALSE(fs::Exists("MERVO_override/PXE/Early.pxe"));
}

TEST_F(ProfileStoreTest, SavesWriteTheLastStateAndKeepThePreviousAsBackup) {
  UseProfile("Two.pxe");
  LoadProductINI(0);
  UpdateProductSettings([](ProductSettings& s) { s.comment1 = "first"; });
  SaveProductINI();
  UpdateProductSettings([](ProductSettings& s) { s.comment1 = "second"; });
  SaveProductINI();
  EXPECT_NE(ReadFile("MERVO_override/PXE/Two.pxe").find("\"second\""), std::string::npos);
  EXPECT_NE(ReadFile("MERVO_override/PXE/Two.pxe.backup").find("\"first\""), std::string::npos);
}

// Four editors each make 25 edits, each followed by a save. After WaitForProductSaves the file
// must equal the format of the final record, so a save asked for while another is running must
// still happen afterwards.
TEST_F(ProfileStoreTest, ASaveAskedForDuringASaveIsNotLost) {
  UseProfile("Busy.pxe");
  LoadProductINI(0);
  std::vector<std::thread> editors;
  for (int t = 0; t < 4; ++t) {
    editors.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        UpdateProductSettings([&](ProductSettings& s) { s.recycler_poh = t * 1000 + i; });
        SaveProductINI();
      }
    });
  }
  for (std::thread& e : editors) e.join();
  WaitForProductSaves();
  std::string on_disk;
  fs::ReadText("MERVO_override/PXE/Busy.pxe", on_disk);
  EXPECT_EQ(on_disk, FormatProductINI(*GetProductSettings()));
}

// Two hundred loads alternate between A and B while a reader takes snapshots. Each snapshot must
// be wholly A, wholly B, or the start-up values the test checks, never a mix.
TEST_F(ProfileStoreTest, ReadersNeverSeeHalfAProfile) {
  std::string a = "[COMMENT]\nCOMMENT1 = \"A\"\nCOMMENT2 = \"A\"\n\n[RECYCLER]\nRECYCLER_POH = 1\n";
  std::string b = "[COMMENT]\nCOMMENT1 = \"B\"\nCOMMENT2 = \"B\"\n\n[RECYCLER]\nRECYCLER_POH = 2\n";
  WriteFile("MERVO_override/PXE/A.pxe", a);
  WriteFile("MERVO_override/PXE/B.pxe", b);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      auto s = GetProductSettings();
      bool is_a = s->comment1 == "A" && s->comment2 == "A" && s->recycler_poh == 1;
      bool is_b = s->comment1 == "B" && s->comment2 == "B" && s->recycler_poh == 2;
      bool start = s->comment1 == "N/A" && s->recycler_poh == 85000;
      if (!is_a && !is_b && !start) torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 200; ++i) {
    UseProfile(i % 2 ? "A.pxe" : "B.pxe");
    LoadProductINI(1);
  }
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

// Seven.pxe yields 7 purge steps and 9 general steps. Three.pxe lists two purge steps and no
// general section, so choosing it yields 2 and 0; nothing carries over from Seven. The empty
// general sequence is still saved, as NumSequence = 0.
TEST_F(ProfileStoreTest, ChoosingAProfileKeepsNoStepOfThePreviousOne) {
  WriteFile("MERVO_override/PXE/Seven.pxe", "[COMMENT]\n\n[NIST_ERASURE]\nPURGE_CRYPTO_PRIORITY = 2\n");
  WriteFile("MERVO_override/PXE/Three.pxe",
            "[COMMENT]\n\n[FILTER_PURGE]\nNumSequence = 2\nFilter_00_method = \"Opal Revert\"\n"
            "Filter_00_active = \"ON\"\nFilter_01_method = \"NVMe Format\"\nFilter_01_active = \"SSD Only\"\n");
  UseProfile("Seven.pxe");
  ReloadChosenProfile();
  EXPECT_EQ(EraseSequenceLength(GetProductSettings()->purge), 7);
  EXPECT_EQ(EraseSequenceLength(GetProductSettings()->general), 9);

  UseProfile("Three.pxe");
  ReloadChosenProfile();
  EXPECT_EQ(EraseSequenceLength(GetProductSettings()->purge), 2);
  EXPECT_EQ(EraseSequenceLength(GetProductSettings()->general), 0);
  SaveProductINI();
  std::string saved = ReadFile("MERVO_override/PXE/Three.pxe");
  EXPECT_NE(saved.find("[FILTER_PURGE]\r\nNumSequence = 2\r\n"), std::string::npos);
  EXPECT_NE(saved.find("[FILTER_GENERAL]\r\nNumSequence = 0\r\n"), std::string::npos);

  // A plain reload of the same profile keeps the sequences as edited.
  UpdateProductSettings([](ProductSettings& s) { s.purge.steps[1].active = 3; });
  LoadProductINI(1);
  EXPECT_EQ(GetProductSettings()->purge.steps[1].active, 3);
}

// Choosing Plain.pxe puts tid, mfg, use_database and gradefile_ata back to their defaults even
// though the file sets none of them; recycler_glist keeps 7.
TEST_F(ProfileStoreTest, ChoosingAProfileResetsTheEditorDefaultsFirst) {
  WriteFile("MERVO_override/PXE/Plain.pxe", "[COMMENT]\n");
  UseProfile("Plain.pxe");
  UpdateProductSettings([](ProductSettings& s) {
    s.tid = 0;
    s.mfg = 1;
    s.use_database = 1;
    s.gradefile_ata = "Mine.grd";
    s.recycler_glist = 7;  // not part of the reset
  });
  ReloadChosenProfile();
  auto s = GetProductSettings();
  EXPECT_EQ(s->tid, 1);
  EXPECT_EQ(s->mfg, 0);
  EXPECT_EQ(s->use_database, 0);
  EXPECT_EQ(s->gradefile_ata, "ATA_grade_SAMPLE.grd");
  EXPECT_EQ(s->recycler_glist, 7);
}

// With device mode 3 the save writes PHYSICAL_INTERFACE_ACTIVE as 0 and sets the record to 0 too,
// whatever it held (4 here).
TEST_F(ProfileStoreTest, InterfaceModeIsWrittenForTheDeviceMode) {
  UseProfile("Mode.pxe");
  LoadProductINI(0);
  UpdateProductSettings([](ProductSettings& s) {
    s.mervox_device_mode = 3;
    s.physical_interface_active = 4;
  });
  SaveProductINI();
  EXPECT_NE(ReadFile("MERVO_override/PXE/Mode.pxe").find("PHYSICAL_INTERFACE_ACTIVE   = 0\r\n"), std::string::npos);
  EXPECT_EQ(GetProductSettings()->physical_interface_active, 0);
  // Every read starts in device mode 0.
  EXPECT_EQ(LoadProductINI(0), 0);
  EXPECT_EQ(GetProductSettings()->mervox_device_mode, 3);
  // A file without the device-mode key leaves it at 0, unlike values such as recycler_glist that
  // keep the record's value.
  WriteFile("MERVO_override/PXE/Mode.pxe", "[COMMENT]\n");
  LoadProductINI(0);
  EXPECT_EQ(GetProductSettings()->mervox_device_mode, 0);
}

// The profile's parent folder does not exist, so the write fails; the failure must show in the
// console status and in HBserver.log.
TEST_F(ProfileStoreTest, AFailedWriteIsReportedNotHidden) {
  ScriptedConsole console;
  SetActiveProfilePath(State().override_folder + "Missing\\Gone.pxe");
  LoadProductINI(0);
  SaveProductINI();
  EXPECT_FALSE(fs::Exists("MERVO_override/Missing/Gone.pxe"));
  EXPECT_NE(console.Status().find("cannot write profile"), std::string::npos);
  EXPECT_NE(ReadFile("HBserver.log").find("cannot write profile"), std::string::npos);
}

// database_enabled of -1 lets the profile's USE_DATABASE and DATABASE_CONFIG_FILE into the server
// settings. The load also logs the misc.ini line and creates the Archives and Instructions
// folders.
TEST_F(ProfileStoreTest, LoadLogsTheSentinelAndTakesTheDatabaseSwitchWhenTheServerHasNone) {
  WriteFile("MERVO_override/PXE/Db.pxe",
            "[COMMENT]\n\n[DATABASE_ERP]\nUSE_DATABASE = 1\nDATABASE_CONFIG_FILE = \"Shop.ini\"\n");
  UseProfile("Db.pxe");
  UpdateServerSettings([](ServerSettings& st) { st.database_enabled = -1; });
  EXPECT_EQ(LoadProductINI(0), 0);
  EXPECT_EQ(GetServerSettings().database_enabled, 1);
  EXPECT_EQ(GetServerSettings().database_default, "Shop.ini");
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("Bad ini 1: " + folder_ + "/config/misc.ini\n"), std::string::npos);
  EXPECT_NE(log.find("DatabaseEnabled = 1/1, DefaultDatabase = Shop.ini/Shop.ini\n"), std::string::npos);
  EXPECT_NE(log.find("Fully done with ini\n"), std::string::npos);
  EXPECT_TRUE(fs::IsDirectory("Archives"));
  EXPECT_TRUE(fs::IsDirectory("MERVO_override/Instructions"));

  // A switch of the server's own stays.
  UpdateServerSettings([](ServerSettings& st) { st.database_enabled = 0; });
  // With the server's switch at 0, the profile's USE_DATABASE = 1 is ignored.
  LoadProductINI(0);
  EXPECT_EQ(GetServerSettings().database_enabled, 0);
}

// A fixed clock makes the <YEAR> and <MONTH_STR> placeholders expand to a known folder, while the
// record keeps the unexpanded pattern. The clock is reset afterwards so later tests get the real
// time.
TEST_F(ProfileStoreTest, TheArchiveFolderTakesTheDateOfTheLoad) {
  WriteFile("MERVO_override/PXE/Dated.pxe", "[INTERFACE]\nARCHIVE_FOLDER = \"Archives/<YEAR>/<MONTH_STR>\"\n");
  UseProfile("Dated.pxe");
  SetDateClock([] { return std::time_t(1741000000); });  // March 2025
  LoadProductINI(1);
  SetDateClock(nullptr);
  EXPECT_TRUE(fs::IsDirectory("Archives/2025/March"));
  EXPECT_EQ(GetProductSettings()->archive_folder, "Archives/<YEAR>/<MONTH_STR>");
}

// "../escaped" would land outside the server folder, so it is not created and the load logs why.
TEST_F(ProfileStoreTest, AnArchiveFolderOutsideTheServerFolderIsNotCreated) {
  WriteFile("MERVO_override/PXE/Out.pxe", "[INTERFACE]\nARCHIVE_FOLDER = \"../escaped\"\n");
  UseProfile("Out.pxe");
  LoadProductINI(1);
  EXPECT_FALSE(fs::Exists("../escaped"));
  EXPECT_NE(ReadFile("HBserver.log").find("is outside the server folder"), std::string::npos);
}

}  // namespace
