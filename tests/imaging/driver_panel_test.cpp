/*
 * Drives the console's device driver panel through its command and field functions, checking
 * labels, searches, settings writes, folder lists and the background import and reindex jobs. Each
 * test starts from default server settings and a published two-record index that SetUp builds and
 * hands to the panel, and TearDown waits for the panel's worker to go idle before restoring an
 * empty index and clearing the override folder and hook. Commands return an empty string when
 * accepted and a reason when refused, while message boxes land in the scripted console for the
 * test to read. Tests that need a job caught mid-run hold the worker at the console's question
 * with a gate.
 */
#include "imaging/driver_panel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <memory>

#include "foundation/server_settings.h"
#include "imaging/driver_index.h"
#include "imaging/driver_search.h"
#include "imaging/forced_drivers.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "support/gate.h"
#include "support/panel_fields.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kInfPath = "WIM\\Drivers\\Realtek\\3\\oem12.inf";

// Builds a record with one x64 Windows 10 entry for `id`, setting the record's architecture, OS
// and class bits to match that single entry so the record-level filter and the entry-level match
// agree. The package time is non-zero and fixed, so every record built here carries the same time.
DriverRecord Record(const std::string& inf_path, const std::string& id) {
  DriverRecord r;
  r.inf_path = inf_path;
  r.manufacturer = "Realtek";
  r.package_time = 1700000000;
  r.architecture_bits = kArchX64;
  r.os_bits = kOsWin10;
  r.class_bits = ClassBitOfId(id);
  r.to_copy = 0;
  r.entries.push_back({kOsWin10, kArchX64, id});
  return r;
}

// A console whose questions wait at a gate before the script answers them.
class HeldConsole : public ScriptedConsole {
 public:
  ::Answer Ask(const std::string& title, const std::string& text, Buttons buttons, ::Answer safe_default) override {
    // The worker blocks here until the test opens the gate, so a job stays running for as long as
    // the test needs to observe it.
    gate.Arrive();
    return ScriptedConsole::Ask(title, text, buttons, safe_default);
  }
  Gate gate;
};

class DriverPanelTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Resets to defaults first so folders and inject flags written by an earlier test do not leak
    // into this one.
    UpdateServerSettings([](ServerSettings& s) { s = ServerSettings{}; });
    DriverIndex index;
    // The folder count of the index; an import numbers its new package folder after it, which is
    // why StartImportsTheFoldersAndEmptiesTheList expects folder 4.
    index.directories = 3;
    index.records.push_back(Record(kInfPath, "PCI\\VEN_10EC&DEV_8168"));
    index.records.push_back(Record("WIM\\Drivers\\Intel\\2\\e1d.inf", "PCI\\VEN_8086&DEV_15B8"));
    // Class lists must be built before publishing, since lookups and searches read them rather
    // than the raw records.
    BuildClassLists(index);
    PublishDriverIndex(std::make_shared<const DriverIndex>(std::move(index)));
    FillDriverPanelLists();
    // Clears any client lookup display so the device list starts in search mode.
    ShowDriverLookup({}, "");
    SetForcedDriverHook(nullptr);
  }
  void TearDown() override {
    // A job left running would touch the index and settings reset below, so the worker must be
    // idle before anything is torn down.
    EXPECT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
    SetForcedDriverHook(nullptr);
    PublishDriverIndex(std::make_shared<const DriverIndex>());
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
  static std::string Set(const std::string& key, const std::string& value) {
    // Returns an empty string when the value is accepted, otherwise the refusal text.
    return RunDriverPanelCommand("set", {{"key", key}, {"value", value}});
  }
  static std::string Run(const std::string& button, const std::string& argument = {}) {
    return RunDriverPanelCommand("run", {{"button", button}, {"argument", argument}});
  }
  // Reports a failure for an unknown key and returns a default field, so the calling test can
  // continue and report its own mismatches.
  static PanelField Field(const std::string& key) {
    const std::vector<PanelField> fields = DriverPanelFields();
    const PanelField* f = FindField(fields, key);
    EXPECT_NE(f, nullptr) << key;
    return f ? *f : PanelField{};
  }
  ScriptedConsole console_;
};

TEST_F(DriverPanelTest, EveryControlCarriesItsLabelAndTip) {
  struct Case {
    const char* key;
    FieldKind kind;
    const char* label;
    const char* tooltip;
  };
  const Case cases[] = {
      {"FOLDERS", FieldKind::kTable, "Source Driver Folders to be added",
       "Contains Root Folders to Index (including subfolders)"},
      {"ADD", FieldKind::kButton, nullptr, "Launches Folder Browser to Add Folder to List"},
      {"DELETE_SMALL", FieldKind::kButton, nullptr, "Removes Selected Folder"},
      {"EXTRACT_CAB", FieldKind::kCheck, "Extract CAB files", nullptr},
      {"START", FieldKind::kButton, nullptr, "Adds drivers to the Driver Repository from Source Drive Folders"},
      {"RESCAN", FieldKind::kButton, nullptr, "Reindexes the WIM driver respository \"in-place\" with no copying."},
      {"SUMMARY", FieldKind::kNotice, nullptr, "Displays the Statistics of your indexed driver repository"},
      {"DRIVERS_RUNTIME", FieldKind::kCheck, "Inject at Runtime", nullptr},
      {"DRIVERS_IMAGE", FieldKind::kCheck, "Inject onto Imaged Drive", nullptr},
      {"SEARCH_TEXT", FieldKind::kText, nullptr, "INF filename or Hardware ID substring to search for"},
      {"ARCHITECTURE", FieldKind::kChoice, nullptr, nullptr},
      {"OS", FieldKind::kChoice, nullptr, nullptr},
      {"SEARCH", FieldKind::kButton, nullptr, "Starts Driver Search in Driver Repository"},
      {"SEARCH_WEB", FieldKind::kButton, nullptr, nullptr},
      {"DEVICES", FieldKind::kTable, nullptr, "List of Devices and Drivers"},
      {"STATUS", FieldKind::kText, "Status", nullptr},
      {"COPY_LARGE", FieldKind::kButton, nullptr,
       "Adds forced drivers to the currently selected System in the Imaging Configuration windows"},
      {"CATALOG_LINE", FieldKind::kButton, nullptr, nullptr},
  };
  // A null label or tooltip in the table means that property is not checked for the control.
  for (const Case& c : cases) {
    const PanelField f = Field(c.key);
    EXPECT_EQ(f.kind, c.kind) << c.key;
    if (c.label) {
      EXPECT_EQ(f.label, c.label) << c.key;
    }
    if (c.tooltip) {
      EXPECT_EQ(f.tooltip, c.tooltip) << c.key;
    }
  }
  EXPECT_EQ(Field("ADD").prompt, "Please select a folder that contains drivers you want indexed.");
  EXPECT_EQ(Field("SUMMARY").group, "Driver Repository Summary");
  EXPECT_EQ(Field("SEARCH").group, "Device Lookup (inf file or Device ID)");
  EXPECT_EQ(Field("ARCHITECTURE").choices, ArchitectureChoices());
  EXPECT_EQ(Field("ARCHITECTURE").value, "0");
  EXPECT_EQ(Field("OS").choices, OsChoices());
  EXPECT_EQ(Field("OS").value, "0");
  EXPECT_NE(Field("SUMMARY").value.find("DRIVERS: 2"), std::string::npos) << Field("SUMMARY").value;
  // Without a connection and a catalogue host the catalogue searches are not offered.
  EXPECT_FALSE(Field("SEARCH_WEB").enabled);
  EXPECT_FALSE(Field("CATALOG_LINE").enabled);
  // Pressing a disabled button is refused with a reason rather than silently accepted.
  EXPECT_NE(Run("SEARCH_WEB"), "");
}

TEST_F(DriverPanelTest, SearchListsTheMatchingDriversAndCopyLargeHandsOnItsPath) {
  ASSERT_EQ(Run("SEARCH"), "");
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Unable to Perform Driver Lookup");
  EXPECT_EQ(console_.Boxes()[0].text, "You must type in a File Name or a Hardware ID in order to lookup it's drivers!");

  // Nothing chosen yet.
  ASSERT_EQ(Run("COPY_LARGE"), "");
  ASSERT_EQ(console_.Boxes().size(), 2u);
  EXPECT_EQ(console_.Boxes()[1].title, "Selection Error");
  EXPECT_EQ(console_.Boxes()[1].text, "No Driver selected.  Do a driver query then select the driver to add.");

  ASSERT_EQ(Set("SEARCH_TEXT", "oem12.inf"), "");
  ASSERT_EQ(Run("SEARCH"), "");
  PanelField list = Field("DEVICES");
  ASSERT_EQ(list.rows.size(), 1u);
  // The row text starts with a 14-character date column, the same width as "Date" plus its padding
  // in the column heading, so the INF path begins at offset 14.
  EXPECT_EQ(list.rows[0][0].substr(14), kInfPath);
  EXPECT_EQ(Field("STATUS").value, "1 drivers match search parameters");

  ASSERT_EQ(Set("DEVICES", "0"), "");
  EXPECT_EQ(Field("DEVICES").value, "0");
  // With no forced-driver hook installed there is no Imaging system to receive the driver, so the
  // panel shows a box instead.
  ASSERT_EQ(Run("COPY_LARGE"), "");
  ASSERT_EQ(console_.Boxes().size(), 3u);
  EXPECT_EQ(console_.Boxes()[2].title, "Selection Error");
  EXPECT_EQ(console_.Boxes()[2].text, "No System currently selected in Imaging window.");

  std::vector<std::string> handed;
  std::optional<ImagingBox> refusal;
  // The hook records each path it is handed and returns whatever refusal the test has set; an
  // empty optional means it accepted.
  SetForcedDriverHook([&handed, &refusal](const std::string& path) {
    handed.push_back(path);
    return refusal;
  });
  ASSERT_EQ(Run("COPY_LARGE"), "");
  EXPECT_EQ(handed, std::vector<std::string>{kInfPath});
  // An accepted hand-over adds no box.
  EXPECT_EQ(console_.Boxes().size(), 3u);
  // A refusal of the Imaging panel is shown under its own title.
  refusal = ImagingBox{"Invalid Entry", "This entry is 70 characters long"};
  ASSERT_EQ(Run("COPY_LARGE"), "");
  ASSERT_EQ(console_.Boxes().size(), 4u);
  EXPECT_EQ(console_.Boxes()[3].title, "Invalid Entry");
  EXPECT_EQ(console_.Boxes()[3].text, "This entry is 70 characters long");
  handed.clear();

  // A hardware ID, filtered by the architecture chosen.
  ASSERT_EQ(Set("SEARCH_TEXT", "ven_8086"), "");
  ASSERT_EQ(Run("SEARCH"), "");
  EXPECT_EQ(Field("DEVICES").rows.size(), 1u);
  ASSERT_EQ(Set("ARCHITECTURE", "1"), "");  // x86 (32 bit)
  ASSERT_EQ(Run("SEARCH"), "");
  EXPECT_EQ(Field("DEVICES").rows.size(), 0u);
  EXPECT_EQ(Field("STATUS").value, "0 drivers match search parameters");
  // Index 9 is outside the architecture choices and is refused.
  EXPECT_NE(Set("ARCHITECTURE", "9"), "");

  // A client's lookup lines hold no INF path to hand on.
  ShowDriverLookup({"SN1 (Win10 x64)  at ...", "PCI\\VEN_10EC&DEV_8168 - WIM\\Drivers\\Realtek\\3\\oem12.inf"},
                   " Last Access:  SN1  at   ...");
  ASSERT_EQ(Set("DEVICES", "1"), "");
  ASSERT_EQ(Run("COPY_LARGE"), "");
  EXPECT_EQ(console_.Boxes().back().text, "No Driver selected.  Do a driver query then select the driver to add.");
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(Field("STATUS").value, " Last Access:  SN1  at   ...");
}

TEST_F(DriverPanelTest, InjectBoxesAreSavedAtOnce) {
  ASSERT_EQ(Set("DRIVERS_RUNTIME", "0"), "");
  // Each checkbox change is written to HBServer.ini straight away; DRIVERS_IMAGE still reads 1
  // because that is its value in the default settings SetUp installed.
  EXPECT_NE(ReadFile("config/HBServer.ini").find("DRIVERS_RUNTIME   = 0\r\n"), std::string::npos);
  EXPECT_NE(ReadFile("config/HBServer.ini").find("DRIVERS_IMAGE     = 1\r\n"), std::string::npos);
  ASSERT_EQ(Set("DRIVERS_IMAGE", "0"), "");
  EXPECT_NE(ReadFile("config/HBServer.ini").find("DRIVERS_IMAGE     = 0\r\n"), std::string::npos);
  ASSERT_EQ(Set("DRIVERS_RUNTIME", "1"), "");
  EXPECT_NE(ReadFile("config/HBServer.ini").find("DRIVERS_RUNTIME   = 1\r\n"), std::string::npos);
  EXPECT_EQ(Field("DRIVERS_RUNTIME").value, "1");
  EXPECT_EQ(Field("DRIVERS_IMAGE").value, "0");
  // A non-numeric value is refused and the stored setting keeps its last value.
  EXPECT_NE(Set("DRIVERS_IMAGE", "yes"), "");
  EXPECT_EQ(GetServerSettings().drivers_image, 0);
}

TEST_F(DriverPanelTest, AddAndDeleteKeepTheFolderListInTheSettings) {
  ASSERT_EQ(Run("ADD", "/srv/drivers/nic"), "");
  // Accepted without error, yet left out of the list, as the expected folder list below shows.
  ASSERT_EQ(Run("ADD", "C:"), "");  // too short to be a folder
  ASSERT_EQ(Run("ADD", "/srv/drivers/gpu"), "");
  // A path containing a quote is refused.
  EXPECT_NE(Run("ADD", "/srv/\"quoted\""), "");
  EXPECT_EQ(GetServerSettings().folders, (std::vector<std::string>{"/srv/drivers/nic", "/srv/drivers/gpu"}));
  EXPECT_NE(ReadFile("config/HBServer.ini").find("COUNT                = 2\r\nFOLDER00             = \"/srv/drivers/nic\"\r\n"
                                                 "FOLDER01             = \"/srv/drivers/gpu\"\r\n"),
            std::string::npos);
  // Without a chosen folder the button stays enabled (a change would redraw the page) and says why it did nothing.
  EXPECT_TRUE(Field("DELETE_SMALL").enabled);
  EXPECT_EQ(Run("DELETE_SMALL"), "Choose a folder of the list first");
  EXPECT_EQ(GetServerSettings().folders.size(), 2u);

  ASSERT_EQ(Set("FOLDERS", "0"), "");
  // The list has two folders, so index 2 is out of range and refused.
  EXPECT_NE(Set("FOLDERS", "2"), "");
  ASSERT_EQ(Run("DELETE_SMALL"), "");
  EXPECT_EQ(GetServerSettings().folders, std::vector<std::string>{"/srv/drivers/gpu"});
  EXPECT_NE(ReadFile("config/HBServer.ini").find("COUNT                = 1\r\nFOLDER00             = \"/srv/drivers/gpu\"\r\n"),
            std::string::npos);
  // Deleting a folder clears the selection to -1 so the next delete needs a fresh choice.
  EXPECT_EQ(Field("FOLDERS").value, "-1");
}

TEST_F(DriverPanelTest, RescanAsksFirstAndCancelChangesNothing) {
  // The snapshot pointer is compared later: an unchanged pointer shows no new index was published.
  const std::shared_ptr<const DriverIndex> before = DriverIndexSnapshot();
  Run("ADD", "/srv/drivers/nic");
  console_.Answer(Answer::kCancel);
  ASSERT_EQ(Run("RESCAN"), "");
  ASSERT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_TRUE(console_.Boxes()[0].question);
  EXPECT_EQ(console_.Boxes()[0].title, "NReindex now?");
  EXPECT_EQ(console_.Boxes()[0].text,
            "This will re-index the driver database to fix pathing\nand add new features/flags that may not have "
            "been\r\nrecorded in a previous version (Win10)");
  // Cancelling the question leaves the index, the folder list and the index file untouched.
  EXPECT_EQ(DriverIndexSnapshot(), before);
  EXPECT_EQ(GetServerSettings().folders, std::vector<std::string>{"/srv/drivers/nic"});
  EXPECT_FALSE(fs::Exists("config/driver_files.txt"));
}

// Opens the gate and waits for the panel's jobs when it goes, however the test ended: the
// worker never waits on, or speaks to, a console that is gone.
struct ReleaseAtEnd {
  Gate& gate;
  // Declared after the HeldConsole it refers to, so it is destroyed first: the gate opens and the
  // worker finishes before the console goes away, even when an ASSERT ends the test early.
  ~ReleaseAtEnd() {
    gate.Open();
    EXPECT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
  }
};

TEST_F(DriverPanelTest, ASecondImportWhileOneRunsIsRefused) {
  HeldConsole held;
  ReleaseAtEnd release{held.gate};
  // Cancel is enough here, since the worker only needs to be held at the question while START is
  // pressed.
  held.Answer(Answer::kCancel);
  ASSERT_EQ(Run("RESCAN"), "");
  ASSERT_TRUE(held.gate.WaitArrived());
  EXPECT_TRUE(DriverPanelWorking());
  // The refusal is both returned and shown in the STATUS field.
  EXPECT_EQ(Run("START"), "An import or reindex is already running");
  EXPECT_EQ(Field("STATUS").value, "An import or reindex is already running");
}

TEST_F(DriverPanelTest, ImportAndReindexWaitForTheStartUpLoad) {
  Run("ADD", "/srv/drivers/nic");
  // While the start-up load is marked running, both jobs are refused before any question is asked
  // or worker started.
  SetDriverDatabaseLoading(true);
  for (const char* button : {"START", "RESCAN"}) {
    EXPECT_EQ(Run(button), "The driver database is still loading") << button;
    EXPECT_FALSE(DriverPanelWorking()) << button;
    EXPECT_EQ(Field("STATUS").value, "The driver database is still loading");
  }
  // Clearing the loading flag also clears the refusal from STATUS.
  SetDriverDatabaseLoading(false);
  EXPECT_EQ(Field("STATUS").value, "");
  EXPECT_TRUE(console_.Boxes().empty());
  EXPECT_EQ(GetServerSettings().folders, std::vector<std::string>{"/srv/drivers/nic"});
}

TEST_F(DriverPanelTest, TheShutdownStopWaitsForTheRunningJobAndRefusesNewOnes) {
  HeldConsole held;
  ReleaseAtEnd release{held.gate};
  // OK is answered so that, without the stop, the reindex would go ahead and find the package
  // written below, changing the index.
  held.Answer(Answer::kOk);
  State().override_folder = folder_ + "/MERVO_override/";
  WriteFile("MERVO_override/WIM/drivers/Realtek/3/oem12.inf", "[Version]\r\n");
  const std::shared_ptr<const DriverIndex> before = DriverIndexSnapshot();
  ASSERT_EQ(Run("RESCAN"), "");
  ASSERT_TRUE(held.gate.WaitArrived());
  Service& jobs = DriverPanelJobs();
  // The stop is requested while the worker is still held, so a zero-timeout join must fail.
  jobs.RequestStop();
  EXPECT_FALSE(jobs.Join(std::chrono::milliseconds(0)));
  EXPECT_EQ(Run("START"), "The server is shutting down");
  held.gate.Open();
  // Once released, the worker sees the stop after the question and exits without reindexing.
  EXPECT_TRUE(jobs.Join(std::chrono::seconds(10)));
  EXPECT_FALSE(DriverPanelWorking());
  // Stopped after the question: the reindex did not begin.
  EXPECT_EQ(DriverIndexSnapshot(), before);
  // Restarts the job service so later tests can still run imports.
  EXPECT_TRUE(jobs.Start());
}

TEST_F(DriverPanelTest, StartImportsTheFoldersAndEmptiesTheList) {
  State().override_folder = folder_ + "/MERVO_override/";
  WriteFile("source/cam/logicam.inf",
            "[Manufacturer]\r\n%Mfg% = Logi,NTamd64.10.0\r\n\r\n[Logi.NTamd64.10.0]\r\n%Cam% = Cam, USB\\VID_046D&PID_0825\r\n");
  ASSERT_EQ(Run("ADD", folder_ + "/source"), "");
  // A folder that does not exist is listed alongside the real one, to see how an unreadable source
  // is reported.
  ASSERT_EQ(Run("ADD", folder_ + "/missing"), "");
  ASSERT_EQ(Run("START"), "");
  ASSERT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
  // Two records from SetUp plus the imported camera package.
  EXPECT_EQ(DriverIndexSnapshot()->records.size(), 3u);
  EXPECT_EQ(DriverIndexSnapshot()->records[2].inf_path, "WIM\\Drivers\\Logi\\4\\logicam.inf");
  EXPECT_TRUE(fs::Exists(folder_ + "/MERVO_override/WIM/Drivers/Logi/4/logicam.inf"));
  // Imported folders, including the unreadable one, leave the list, and the empty list is saved as
  // COUNT 0.
  EXPECT_TRUE(GetServerSettings().folders.empty());
  EXPECT_NE(ReadFile("config/HBServer.ini").find("COUNT                = 0\r\n"), std::string::npos);
  EXPECT_NE(Field("STATUS").value.find("Complete"), std::string::npos) << Field("STATUS").value;
  EXPECT_NE(Field("SUMMARY").value.find("DRIVERS: 3"), std::string::npos);
  // The folder that could not be read is named in a box.
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Device Driver Configuration");
  EXPECT_EQ(console_.Boxes()[0].text, "A source folder could not be read (see the log)\r\n");

  EXPECT_TRUE(Field("SUMMARY").fixed);
  EXPECT_TRUE(Field("DEVICES").fixed);

  // The reindex, once confirmed, finds the imported package in place.
  console_.Answer(Answer::kOk);
  ASSERT_EQ(Run("RESCAN"), "");
  ASSERT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
  // Only the imported package exists on disk in the override folder, so the rebuilt index holds
  // one record while keeping the folder count of 4.
  ASSERT_EQ(DriverIndexSnapshot()->records.size(), 1u);
  EXPECT_EQ(DriverIndexSnapshot()->directories, 4);
}

TEST_F(DriverPanelTest, AnIndexInForceButNotSavedDropsItsFoldersAndSaysToReindex) {
  State().override_folder = folder_ + "/MERVO_override/";
  WriteFile("source/cam/logicam.inf",
            "[Manufacturer]\r\n%Mfg% = Logi,NTamd64.10.0\r\n\r\n[Logi.NTamd64.10.0]\r\n%Cam% = Cam, USB\\VID_046D&PID_0825\r\n");
  UpdateServerSettings([&](ServerSettings& settings) { settings.folders = {folder_ + "/source"}; });
  // A full disk, as this process sees it: the package (a few bytes) is copied, the index
  // (several hundred) cannot be written.
  struct rlimit before;
  // The old limit is kept so it can be restored right after the job, before any ASSERT could
  // return early and leave the limit in place.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 256;
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it makes
  // the oversized write fail with an error instead.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string started = Run("START");
  const bool ended = WaitUntil([] { return !DriverPanelWorking(); });
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  ASSERT_EQ(started, "");
  ASSERT_TRUE(ended);
  // The import's records are in the published index even though the file write failed.
  EXPECT_EQ(DriverIndexSnapshot()->records.size(), 3u);
  // Its packages are in the repository: a second import would copy them again.
  EXPECT_TRUE(GetServerSettings().folders.empty());
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].text,
            "The drivers are in use, but the index config/driver_files.txt could not be saved (see the log). Fix the "
            "cause, then press Reindex Repository: it rebuilds the index from the driver folders on disk.\r\n");
}

TEST_F(DriverPanelTest, AnImportWithoutOverrideFolderSaysSoAndKeepsTheList) {
  // No override folder is set in this test, so the import cannot place packages and must leave the
  // folder list as it was.
  ASSERT_EQ(Run("ADD", "/srv/drivers/nic"), "");
  ASSERT_EQ(Run("START"), "");
  ASSERT_TRUE(WaitUntil([] { return !DriverPanelWorking(); }));
  EXPECT_EQ(GetServerSettings().folders, std::vector<std::string>{"/srv/drivers/nic"});
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].text,
            "There is no override folder (MERVO_override beside the server folder, with its OVERRIDE_TARGET file): the "
            "driver repository was not changed\r\n");
}

TEST_F(DriverPanelTest, TheDeviceListHeadingNamesItsColumns) {
  ASSERT_EQ(Set("SEARCH_TEXT", "oem12.inf"), "");
  ASSERT_EQ(Run("SEARCH"), "");
  // A search fills the list with date and INF rows; showing a client lookup switches the heading
  // to device and driver.
  EXPECT_EQ(Field("DEVICES").columns, std::vector<std::string>{"Date          INF file"});
  ShowDriverLookup({"SN1 (Win10 x64)  at ..."}, "");
  EXPECT_EQ(Field("DEVICES").columns, std::vector<std::string>{"Device - Driver"});
}

}  // namespace
