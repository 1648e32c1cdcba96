// Import and reindex of the driver repository against real files, gcab-built CABs expanded
// by the real cabextract, and INFs made UTF-16LE by iconv.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/command_folder.h"
#include "foundation/log.h"
#include "imaging/driver_import.h"
#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_lookup.h"
#include "imaging/driver_source_tree.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "support/gate.h"
#include "support/run_command.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Each test gets a temporary folder holding MERVO_override and a command folder "server" with its
// config folder, and starts from an empty published index; imports land under
// MERVO_override/WIM/Drivers.
class DriverImportTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The marker file makes the override folder exist before the command folder is entered; the
    // assertion below then checks that State() names it in backslash form with a trailing
    // separator.
    WriteFile("MERVO_override/OVERRIDE_TARGET", "here");
    ASSERT_TRUE(fs::CreateDirectories(folder_ + "/server/config"));
    std::string error;
    ASSERT_TRUE(EnterCommandFolder(folder_ + "/server", error)) << error;
    ASSERT_EQ(State().override_folder, folder_ + "\\MERVO_override\\");
    // Replaces whatever index an earlier test published, so DriverIndexSnapshot starts with no
    // records.
    PublishDriverIndex(std::make_shared<const DriverIndex>());
  }

  // Collects every progress text for Shown and ShownMatching; shown_ is only touched under
  // shown_mutex_, so the callback may be called from any thread.
  DriverProgress Progress() {
    return [this](const std::string& text) {
      std::lock_guard<std::mutex> lock(shown_mutex_);
      shown_.push_back(text);
    };
  }
  bool Shown(const std::string& text) {
    std::lock_guard<std::mutex> lock(shown_mutex_);
    return std::find(shown_.begin(), shown_.end(), text) != shown_.end();
  }
  // regex_match needs the whole text to match, so a pattern must cover a progress line from its
  // start to its end.
  bool ShownMatching(const std::string& pattern) {
    std::lock_guard<std::mutex> lock(shown_mutex_);
    const std::regex re(pattern);
    return std::any_of(shown_.begin(), shown_.end(), [&re](const std::string& t) { return std::regex_match(t, re); });
  }
  // A CAB of the given entries (name, body), crafted byte by byte: names cabextract is given
  // exactly as written, whatever a packer would allow.
  void CraftCab(const std::string& cab, const std::vector<std::pair<std::string, std::string>>& entries) {
    // Each name and body is wrapped in single quotes for the shell, so neither may hold a single
    // quote; a line end inside one is passed through as written.
    std::string args;
    for (const auto& [name, body] : entries) args += " '" + name + "' '" + body + "'";
    WriteFile(folder_ + "/craft_cab.py", R"PY(import struct, sys
entries = [(sys.argv[i].encode(), sys.argv[i + 1].encode()) for i in range(2, len(sys.argv), 2)]
files, data = b"", b""
for name, body in entries:
    files += struct.pack("<IIHHHH", len(body), len(data), 0, 0x5821, 0, 0x20) + name + b"\0"
    data += body
start = 36 + 8 + len(files)
block = struct.pack("<IHH", 0, len(data), len(data)) + data
header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, start + len(block), 0, 44, 0, 3, 1, 1, len(entries), 0, 7, 0)
open(sys.argv[1], "wb").write(header + struct.pack("<IHH", start, 1, 0) + files + block)
)PY");
    std::string out;
    // 2>&1 puts the script's errors into out, which is printed if the command fails.
    ASSERT_EQ(RunCommand("python3 '" + folder_ + "/craft_cab.py' '" + cab + "'" + args + " 2>&1", out), 0) << out;
  }
  std::string Repository(const std::string& path) { return folder_ + "/MERVO_override/WIM/Drivers/" + path; }
  // INF paths in index order, which the tests compare as whole lists.
  static std::vector<std::string> Paths(const DriverIndex& index) {
    std::vector<std::string> paths;
    for (const DriverRecord& record : index.records) paths.push_back(record.inf_path);
    return paths;
  }
  // Returns -1 when stat fails.
  static int64_t ModifiedTime(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
  }
  // The server log, written in the command folder entered in SetUp.
  std::string Log() { return ReadFile(folder_ + "/server/HBserver.log"); }

  std::mutex shown_mutex_;
  std::vector<std::string> shown_;
};

TEST_F(DriverImportTest, ImportCopiesEachPackageIntoItsNumberedFolderAndSavesTheIndex) {
  const std::string source = folder_ + "/src";
  // Write lays out two vendor folders holding three INFs, one of them a level down in "sub".
  ASSERT_TRUE(driver_source::Write(source));
  DriverRunSummary summary;
  // Three records from two packages: the first vendor's folder becomes package 1 with both of its
  // INFs, and the second vendor's folder becomes package 2.
  EXPECT_EQ(ImportDrivers({source}, false, Progress(), &summary), 3);
  EXPECT_TRUE(summary.saved);
  EXPECT_EQ(summary.copy_failures, 0);

  auto index = DriverIndexSnapshot();
  EXPECT_EQ(Paths(*index), (std::vector<std::string>{"WIM\\Drivers\\Intel\\1\\net.inf",
                                                     "WIM\\Drivers\\Intel\\1\\sub\\nested.inf",
                                                     "WIM\\Drivers\\Realtek\\2\\audio.inf"}));
  // directories counts the numbered package folders, two here, not the INF files.
  EXPECT_EQ(index->directories, 2);
  ASSERT_EQ(index->records.size(), 3u);
  // Each record keeps the time of its own INF, including the nested one.
  EXPECT_EQ(index->records[0].package_time, driver_source::kIntelTime);
  EXPECT_EQ(index->records[1].package_time, driver_source::kNestedTime);
  EXPECT_EQ(index->records[2].package_time, driver_source::kRealtekTime);
  ASSERT_EQ(index->records[2].entries.size(), 1u);  // the UTF-16LE INF reads as its 8-bit form
  EXPECT_EQ(index->records[2].entries[0].id, "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0295");
  EXPECT_EQ(index->records[2].manufacturer, "Realtek");

  // The whole package folder is copied with its file times; the nested INF keeps its place.
  EXPECT_EQ(ReadFile(Repository("Intel/1/net.inf")), driver_source::kIntelInf);
  EXPECT_EQ(ReadFile(Repository("Intel/1/readme.txt")), "net\n");
  EXPECT_EQ(ReadFile(Repository("Intel/1/sub/nested.inf")), driver_source::kNestedInf);
  EXPECT_EQ(ModifiedTime(Repository("Intel/1/net.inf")), driver_source::kIntelTime);
  EXPECT_TRUE(fs::IsNonEmptyFile(Repository("Realtek/2/audio.inf")));
  // Package numbers run across vendors, so the first vendor never gets a folder 2.
  EXPECT_FALSE(fs::Exists(Repository("Intel/2")));

  // The saved driver_files.txt parses back to the same paths and directory count as the published
  // index.
  DriverIndex saved = ParseDriverIndex(ReadFile(folder_ + "/server/config/driver_files.txt"));
  EXPECT_EQ(Paths(saved), Paths(*index));
  EXPECT_EQ(saved.directories, 2);

  // Progress paths keep the source as it was given and join the parts below it with backslashes.
  EXPECT_TRUE(Shown("Searching " + source + " ..."));
  EXPECT_TRUE(Shown("  Importing " + source + "\\Realtek\\audio.inf"));
  EXPECT_TRUE(Shown("Copying  " + folder_ + "\\MERVO_override\\WIM\\Drivers\\Realtek\\2"));
  // The elapsed time is shown as two-digit hours, minutes and seconds.
  EXPECT_TRUE(ShownMatching("Driver Repository Imported in: \\d\\d:\\d\\d:\\d\\d    Saving\\.\\.\\.\\. Complete"));
  const std::string log = Log();
  EXPECT_NE(log.find("Searching " + source + "\\Intel\\sub\n"), std::string::npos);
  EXPECT_NE(log.find("\n===============================================\nImporting INF files\n"), std::string::npos);
  // Each copy is logged as a wildcard source folder followed by its numbered target.
  EXPECT_NE(log.find("\nCopy from:  " + source + "\\Intel\\*.*\nCopy to:  " + folder_ +
                     "\\MERVO_override\\WIM\\Drivers\\Intel\\1\n"),
            std::string::npos);

  // A second import adds after the numbers in use, and the earlier records stay.
  ASSERT_TRUE(driver_source::Write(folder_ + "/more"));
  // Numbers 1 and 2 are taken, so the second vendor's package from "more" becomes 3, and the index
  // grows from 3 to 4 records.
  EXPECT_EQ(ImportDrivers({folder_ + "/more/Realtek"}, false, Progress()), 1);
  EXPECT_EQ(Paths(*DriverIndexSnapshot()).back(), "WIM\\Drivers\\Realtek\\3\\audio.inf");
  EXPECT_EQ(DriverIndexSnapshot()->records.size(), 4u);
}

TEST_F(DriverImportTest, ReindexRebuildsTheRecordsInPlaceAfterKeepingTheOldIndex) {
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  ASSERT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress()), 3);
  auto imported = DriverIndexSnapshot();
  const std::string before = ReadFile(folder_ + "/server/config/driver_files.txt");

  DriverRunSummary summary;
  // Reindex walks the repository that the import filled and rebuilds the same three records.
  EXPECT_EQ(ReindexDrivers(Progress(), &summary), 3);
  EXPECT_TRUE(summary.saved);
  auto index = DriverIndexSnapshot();
  // The rebuilt paths spell the folder "drivers" as the walk names it, while the numbered layout
  // stays the same.
  EXPECT_EQ(Paths(*index), (std::vector<std::string>{"WIM\\drivers\\Intel\\1\\net.inf",
                                                     "WIM\\drivers\\Intel\\1\\sub\\nested.inf",
                                                     "WIM\\drivers\\Realtek\\2\\audio.inf"}));
  EXPECT_EQ(index->directories, 2);
  // Records line up one to one with the imported ones; entry IDs are compared without regard to
  // case, and every other field exactly.
  for (size_t i = 0; i < index->records.size(); ++i) {
    const DriverRecord& a = imported->records[i];
    const DriverRecord& b = index->records[i];
    EXPECT_EQ(b.manufacturer, a.manufacturer);
    EXPECT_EQ(b.package_time, a.package_time) << b.inf_path;
    EXPECT_EQ(b.class_bits, a.class_bits);
    ASSERT_EQ(b.entries.size(), a.entries.size());
    for (size_t e = 0; e < a.entries.size(); ++e) EXPECT_TRUE(fs::EqualsIgnoreCase(b.entries[e].id, a.entries[e].id));
  }
  // The index as it stood before the reindex is kept under the _pre_reindex.txt name.
  EXPECT_EQ(ReadFile(folder_ + "/server/config/driver_files.txt_pre_reindex.txt"), before);
  EXPECT_NE(ReadFile(folder_ + "/server/config/driver_files.txt").find("WIM\\drivers\\Realtek\\2\\audio.inf\n"),
            std::string::npos);
  EXPECT_TRUE(Shown("Reindexing " + folder_ + "\\MERVO_override\\WIM\\drivers ..."));
}

// CAB files: one holding a further CAB, one broken, one whose names climb out.
TEST_F(DriverImportTest, CabsAreExpandedInPlaceNestedOnesTooAndABrokenOneIsSkipped) {
  const std::string cabs = folder_ + "/src/cabs";
  const std::string work = folder_ + "/work";
  ASSERT_TRUE(fs::CreateDirectories(cabs));
  ASSERT_TRUE(fs::CreateDirectories(work));
  std::string inf = driver_source::kNestedInf;
  // 13 is the length of the manufacturer line being replaced, so that whole line becomes a new
  // manufacturer, and the CAB's INF gets a vendor folder of its own.
  ASSERT_TRUE(fs::SaveFile(work + "/drv.inf", inf.replace(inf.find("%Intel%=Intel"), 13, "%C%=Contoso")));
  ASSERT_TRUE(fs::SaveFile(work + "/inner.inf", driver_source::kIntelInf));
  // Starts with the cabinet signature but holds nothing more; it must count as one failure and
  // must not end the import.
  ASSERT_TRUE(fs::SaveFile(cabs + "/broken.cab", "MSCF this is no cabinet"));
  std::string out;
  // inner.cab is built first and then packed beside drv.inf into pkg.cab, which gives a CAB inside
  // a CAB.
  ASSERT_EQ(RunCommand("cd '" + work + "' && gcab -c -n inner.cab inner.inf && gcab -c -n '" + cabs +
                           "/pkg.cab' drv.inf inner.cab 2>&1",
                       out),
            0)
      << out;
  // cabextract's own names for "..\evil" entries; the folder they are expanded into must
  // hold all of them.
  ASSERT_TRUE(fs::SaveFile(work + "/evil.py", R"PY(import struct, sys
entries = [("..\\evil1", b"e1"), ("../evil2", b"e2"), ("/evil3", b"e3"), ("C:\\evil4", b"e4"),
           ("sub\\..\\..\\..\\evil5", b"e5"), ("good.txt", b"g")]
files, data = b"", b""
for name, body in entries:
    files += struct.pack("<IIHHHH", len(body), len(data), 0, 0x5821, 0, 0x20) + name.encode() + b"\0"
    data += body
start = 36 + 8 + len(files)
block = struct.pack("<IHH", 0, len(data), len(data)) + data
header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, start + len(block), 0, 44, 0, 3, 1, 1, len(entries), 0, 7, 0)
open(sys.argv[1], "wb").write(header + struct.pack("<IHH", start, 1, 0) + files + block)
)PY"));
  // evil.cab holds names that climb out with "..", names that start at the root or at a drive, and
  // one plain file.
  ASSERT_EQ(RunCommand("python3 '" + work + "/evil.py' '" + cabs + "/evil.cab' 2>&1", out), 0) << out;

  DriverRunSummary summary;
  // With the second argument true, the CABs are expanded; the two INFs from pkg.cab and its inner
  // CAB are the only records, and broken.cab is the single failure.
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, true, Progress(), &summary), 2);
  EXPECT_EQ(summary.cab_failures, 1);
  // Each CAB is expanded into a folder of its own name beside it, and inner.cab is expanded the
  // same way inside pkg.
  EXPECT_EQ(ReadFile(cabs + "/pkg/drv.inf"), ReadFile(work + "/drv.inf"));
  EXPECT_EQ(ReadFile(cabs + "/pkg/inner/inner.inf"), driver_source::kIntelInf);
  EXPECT_EQ(Paths(*DriverIndexSnapshot()), (std::vector<std::string>{"WIM\\Drivers\\Contoso\\1\\drv.inf",
                                                                     "WIM\\Drivers\\Contoso\\1\\inner\\inner.inf"}));
  EXPECT_EQ(ReadFile(Repository("Contoso/1/inner/inner.inf")), driver_source::kIntelInf);
  // The source path keeps its forward slashes; the parts found below it are joined with
  // backslashes.
  EXPECT_TRUE(Shown("  Expanding " + folder_ + "/src\\cabs\\pkg.cab"));
  EXPECT_TRUE(Shown("  Expanding " + folder_ + "/src\\cabs\\pkg\\inner.cab"));
  // The failure is logged with the CAB's path exactly as the test built it.
  EXPECT_NE(Log().find("Cannot expand " + cabs + "/broken.cab"), std::string::npos);

  // Nothing outside the folders the CABs were expanded into; no unpacking folder left.
  EXPECT_EQ(fs::ListSorted(folder_), (std::vector<std::string>{"MERVO_override", "server", "src", "work"}));
  EXPECT_EQ(fs::ListSorted(folder_ + "/src"), std::vector<std::string>{"cabs"});
  EXPECT_EQ(fs::ListSorted(cabs), (std::vector<std::string>{"broken.cab", "evil", "evil.cab", "pkg", "pkg.cab"}));
  EXPECT_EQ(fs::ListSorted(cabs + "/pkg"), (std::vector<std::string>{"drv.inf", "inner", "inner.cab"}));
  EXPECT_EQ(ReadFile(cabs + "/evil/good.txt"), "g");
}

// What the extractor reports is never acted on: an entry name holding a line end makes its
// report name any file, and that file stays as it is.
TEST_F(DriverImportTest, NoFileTheExtractorNamesOutsideItsFolderIsTouched) {
  const std::string victim = folder_ + "/victim.txt";
  WriteFile(folder_ + "/victim.txt", "keep");
  ASSERT_TRUE(fs::CreateDirectories(folder_ + "/src"));
  // The first entry's name carries a line end followed by a line in the extractor's style that
  // names the victim file.
  CraftCab(folder_ + "/src/evil.cab", {{"a\n  extracting " + victim, "x"}, {"good.txt", "g"}});
  // The odd name does not count as a failure, and good.txt still arrives in evil/.
  EXPECT_EQ(ExpandCabFiles(folder_ + "/src", Progress()), 0);
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_EQ(ReadFile(folder_ + "/src/evil/good.txt"), "g");

  // An extractor that only says it wrote the victim: the same.
  ASSERT_TRUE(fs::CreateDirectories(folder_ + "/bin"));
  ASSERT_TRUE(fs::CreateDirectories(folder_ + "/other"));
  // A script named cabextract that writes one file into the folder given as its second argument
  // and then reports having written the victim twice.
  ASSERT_TRUE(fs::SaveFile(folder_ + "/bin/cabextract",
                           "#!/bin/sh\necho inside > \"$2/inside.txt\"\n"
                           "echo \"  extracting " + victim + "\"\necho \"  extracting $2/../../victim.txt\"\n"));
  ASSERT_EQ(::chmod((folder_ + "/bin/cabextract").c_str(), 0755), 0);
  // Only the signature is needed, because the script never reads the file.
  ASSERT_TRUE(fs::SaveFile(folder_ + "/other/pkg.cab", "MSCF"));
  const std::string path = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
  ::setenv("PATH", (folder_ + "/bin:" + path).c_str(), 1);
  int failures = ExpandCabFiles(folder_ + "/other", Progress());
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(ReadFile(victim), "keep");
  // Only the file the script really wrote is there, and the victim still reads "keep".
  EXPECT_EQ(fs::ListSorted(folder_ + "/other/pkg"), std::vector<std::string>{"inside.txt"});
}

// Names holding "\" (legal here) would read as two names once joined into a path text: they
// are skipped, in the walk, in the copy and for CABs, and nothing outside a package is copied.
TEST_F(DriverImportTest, NamesHoldingABackslashAreSkipped) {
  const std::string source = folder_ + "/src";
  // Made by the shell: the file-system helpers would read each "\\" as a separator.
  std::string out;
  // Makes a folder "a\b", a file "..\x.inf" inside the vendor folder, an INF inside "a\b", and
  // top.txt directly under src, outside any package.
  ASSERT_EQ(RunCommand("mkdir -p '" + source + "/Intel/a\\b' && cd '" + source + "/Intel' && printf k > keep.txt && "
                       "printf n > '..\\x.inf' && printf n > 'a\\b/in.inf' && printf t > ../top.txt",
                       out),
            0)
      << out;
  ASSERT_TRUE(fs::SaveFile(source + "/Intel/net.inf", driver_source::kIntelInf));
  CraftCab(folder_ + "/y.cab", {{"in.inf", "i"}});
  // A valid CAB renamed to "x\y.cab", so that the backslash reaches CAB expansion too.
  ASSERT_EQ(::rename((folder_ + "/y.cab").c_str(), (source + "/x\\y.cab").c_str()), 0);
  DriverRunSummary summary;
  // Only net.inf is indexed, and the skipped CAB does not count as a failure.
  EXPECT_EQ(ImportDrivers({source}, true, Progress(), &summary), 1);
  EXPECT_EQ(summary.cab_failures, 0);
  EXPECT_EQ(Paths(*DriverIndexSnapshot()), std::vector<std::string>{"WIM\\Drivers\\Intel\\1\\net.inf"});
  EXPECT_EQ(fs::ListSorted(Repository("")), std::vector<std::string>{"Intel"});
  // The package copy holds only the plain files; "a\b", "..\x.inf" and top.txt are left out.
  EXPECT_EQ(fs::ListSorted(Repository("Intel/1")), (std::vector<std::string>{"keep.txt", "net.inf"}));
  // x\y.cab was left unexpanded, since no folder for it appears in src.
  EXPECT_EQ(fs::ListSorted(source), (std::vector<std::string>{"Intel", "top.txt", "x\\y.cab"}));
  EXPECT_NE(Log().find("  Skipped " + source + "\\Intel\\..\\x.inf: a name holding \"\\\""), std::string::npos);
}

// A source deeper than the 259 characters a record keeps: the package copied is the INF's
// own folder, and the record names its place in the repository.
TEST_F(DriverImportTest, APackageBelowALongPathIsCopiedFromItsOwnFolder) {
  std::string deep = folder_ + "/src";
  while (deep.size() < 300) deep += "/folder_of_a_long_name";
  ASSERT_TRUE(fs::CreateDirectories(deep + "/Intel"));
  ASSERT_TRUE(fs::SaveFile(deep + "/Intel/net.inf", driver_source::kIntelInf));
  ASSERT_TRUE(fs::SaveFile(deep + "/Intel/readme.txt", "net\n"));
  // beside.txt sits above the INF's folder and must not be copied with the package.
  ASSERT_TRUE(fs::SaveFile(deep + "/beside.txt", "not the package"));
  DriverRunSummary summary;
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress(), &summary), 1);
  EXPECT_EQ(summary.copy_failures, 0);
  EXPECT_EQ(Paths(*DriverIndexSnapshot()), std::vector<std::string>{"WIM\\Drivers\\Intel\\1\\net.inf"});
  // Only the INF's own folder was copied, even though the source path is longer than a record
  // keeps.
  EXPECT_EQ(fs::ListSorted(Repository("Intel/1")), (std::vector<std::string>{"net.inf", "readme.txt"}));
}

// IDs as an INF writes them, in mixed case, are found at once by the upper-cased IDs a
// client sends, as after a restart.
TEST_F(DriverImportTest, MixedCaseIdsAreFoundRightAfterTheImport) {
  ASSERT_TRUE(fs::CreateDirectories(folder_ + "/src/Logi"));
  ASSERT_TRUE(fs::SaveFile(folder_ + "/src/Logi/cam.inf",
                           "[Version]\r\n[Manufacturer]\r\n%L%=Logi\r\n[Logi]\r\n%C% = I, USB\\Vid_046d&Pid_c52b\r\n"));
  driver_source::SetTime(folder_ + "/src/Logi/cam.inf", driver_source::kIntelTime);
  ASSERT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress()), 1);
  // The lookup runs first against the index the import published, then against one read back from
  // driver_files.txt and published, as a restart would load it.
  for (bool restarted : {false, true}) {
    if (restarted) {
      DriverIndex read;
      ASSERT_EQ(ReadDriverIndexFile(read), DriverIndexFileState::kLoaded);
      PublishDriverIndex(std::make_shared<const DriverIndex>(std::move(read)));
    }
    std::vector<DeviceEntry> devices(1);
    // Upper-cased and with a REV part the INF does not list, as a client sends it.
    devices[0].hardware_id = "USB\\VID_046D&PID_C52B&REV_1200";
    DriverLookup(*DriverIndexSnapshot(), "K", devices, kArchX86, kOsWin10);
    // A match sets driver_path to the INF's path in the repository.
    EXPECT_EQ(devices[0].driver_path, "WIM\\Drivers\\Logi\\1\\cam.inf") << restarted;
  }
}

// The start-up load and an import never overlap: an import asked for during the load is
// turned away, and one after it adds to what was loaded.
TEST_F(DriverImportTest, AnImportDuringTheStartUpLoadIsTurnedAway) {
  // A console that signals the gate when the load announces "Loading Driver Database", so the test
  // can act while the load is under way.
  class GatedConsole : public ScriptedConsole {
   public:
    void SetStatus(const std::string& text) override {
      if (text == "Loading Driver Database") gate.Arrive();
      ScriptedConsole::SetStatus(text);
    }
    Gate gate;
  } console;
  // One old record in package 7 with 7 directories, so new packages must number from 8.
  DriverIndex saved;
  DriverRecord old;
  old.inf_path = "WIM\\Drivers\\Old\\7\\old.inf";
  old.package_time = 5;
  saved.records.push_back(old);
  saved.directories = 7;
  ASSERT_TRUE(SaveDriverIndex(saved));
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  SetConsole(&console);
  // The load runs on its own thread and reaches the gate through the console set just above.
  auto load = std::async(std::launch::async, [] { LoadDriverDatabase(); });
  ASSERT_TRUE(console.gate.WaitArrived());
  EXPECT_TRUE(DriverDatabaseLoading());
  // -1 marks a request that was turned away, for import and reindex alike.
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress()), -1);
  EXPECT_EQ(ReindexDrivers(Progress()), -1);
  console.gate.Open();
  load.get();
  EXPECT_FALSE(DriverDatabaseLoading());
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress()), 3);
  SetConsole(nullptr);
  // The loaded record stays first; the two new packages take 8 and 9, so the second vendor's INF
  // ends up in folder 9.
  EXPECT_EQ(Paths(*DriverIndexSnapshot()).front(), "WIM\\Drivers\\Old\\7\\old.inf");
  EXPECT_EQ(Paths(*DriverIndexSnapshot()).back(), "WIM\\Drivers\\Realtek\\9\\audio.inf");
}

// An index file that is there but cannot be read is never saved over.
TEST_F(DriverImportTest, AnIndexFileThatCannotBeReadStopsImportAndReindex) {
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  ASSERT_TRUE(fs::CreateDirectories(Repository("Intel/1")));
  // A folder now stands where the index file goes, so the file exists but cannot be read as a
  // file.
  WriteFile(folder_ + "/server/config/driver_files.txt/keep", "in the file's place");
  DriverRunSummary summary;
  // 0 records and nothing copied: only the folder made above remains under the first vendor.
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress(), &summary), 0);
  EXPECT_TRUE(summary.unreadable_index);
  EXPECT_FALSE(summary.saved);
  EXPECT_TRUE(Shown("FAILED: config/driver_files.txt cannot be read (see the log): nothing was imported"));
  EXPECT_EQ(fs::ListSorted(Repository("Intel")), std::vector<std::string>{"1"});
  summary = DriverRunSummary();
  EXPECT_EQ(ReindexDrivers(Progress(), &summary), 0);
  EXPECT_TRUE(summary.unreadable_index);
  EXPECT_FALSE(summary.saved);
  // The folder in the index's place is left as it was, and reindex makes no _pre_reindex backup.
  EXPECT_EQ(ReadFile(folder_ + "/server/config/driver_files.txt/keep"), "in the file's place");
  EXPECT_FALSE(fs::Exists(folder_ + "/server/config/driver_files.txt_pre_reindex.txt"));
  EXPECT_NE(Log().find("Cannot read the driver index config/driver_files.txt: not a regular file"), std::string::npos);
}

// A package folder already in the repository is never copied into: the package takes the
// next free number.
TEST_F(DriverImportTest, AnExistingPackageFolderIsSkipped) {
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  // A leftover file makes package folder 1 exist before the import.
  WriteFile(Repository("Intel/1/left.txt"), "left");
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress()), 3);
  // Folder 1 is skipped, so the packages take 2 and 3.
  EXPECT_EQ(Paths(*DriverIndexSnapshot()), (std::vector<std::string>{"WIM\\Drivers\\Intel\\2\\net.inf",
                                                                     "WIM\\Drivers\\Intel\\2\\sub\\nested.inf",
                                                                     "WIM\\Drivers\\Realtek\\3\\audio.inf"}));
  EXPECT_EQ(fs::ListSorted(Repository("Intel/1")), std::vector<std::string>{"left.txt"});
  // directories is 3, because the skipped folder 1 still counts as a number in use.
  EXPECT_EQ(DriverIndexSnapshot()->directories, 3);
  EXPECT_NE(Log().find("WIM\\Drivers\\Intel\\1 already exists"), std::string::npos);
}

// A stop between packages: what was copied is saved, the rest left out.
TEST_F(DriverImportTest, AStopEndsTheImportBetweenPackagesAndSavesWhatWasCopied) {
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  DriverRunSummary summary;
  // The stop is raised as soon as the first package starts copying, yet that package finishes; the
  // second package is never copied.
  const int records = ImportDrivers({folder_ + "/src"}, false, [](const std::string& text) {
    if (text.rfind("Copying  ", 0) == 0) State().stop = true;
  }, &summary);
  // State().stop is shared, so it is cleared at once for the tests that follow.
  State().stop = false;
  // 2 records: the first vendor's two INFs, which is also what the saved file holds.
  EXPECT_EQ(records, 2);
  EXPECT_TRUE(summary.saved);
  EXPECT_EQ(Paths(ParseDriverIndex(ReadFile(folder_ + "/server/config/driver_files.txt"))),
            (std::vector<std::string>{"WIM\\Drivers\\Intel\\1\\net.inf", "WIM\\Drivers\\Intel\\1\\sub\\nested.inf"}));
  EXPECT_FALSE(fs::Exists(Repository("Realtek")));
  EXPECT_NE(Log().find("Import stopped"), std::string::npos);
}

TEST_F(DriverImportTest, ASecondImportOrReindexWhileOneRunsIsTurnedAway) {
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  Gate gate;
  // The first import reaches the gate with its first progress text, and it is still running while
  // the second import and the reindex are tried.
  auto first = std::async(std::launch::async, [&] {
    return ImportDrivers({folder_ + "/src"}, false, [&gate](const std::string&) { gate.Arrive(); });
  });
  ASSERT_TRUE(gate.WaitArrived());
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress()), -1);
  EXPECT_EQ(ReindexDrivers(Progress()), -1);
  gate.Open();
  // Once the gate opens, the first import finishes with all 3 records, and a reindex is accepted
  // again.
  EXPECT_EQ(first.get(), 3);
  EXPECT_EQ(ReindexDrivers(Progress()), 3);
}

TEST_F(DriverImportTest, WithoutTheOverrideFolderNothingIsTouched) {
  ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  // With the override folder cleared, imports and reindexes have nowhere to write.
  State().override_folder.clear();
  DriverRunSummary summary;
  // Both return 0, nothing is saved or made, and the index stays the empty one published in SetUp.
  EXPECT_EQ(ImportDrivers({folder_ + "/src"}, false, Progress(), &summary), 0);
  EXPECT_EQ(ReindexDrivers(Progress()), 0);
  EXPECT_FALSE(summary.saved);
  EXPECT_FALSE(fs::Exists(folder_ + "/server/config/driver_files.txt"));
  EXPECT_FALSE(fs::Exists(folder_ + "/MERVO_override/WIM"));
  EXPECT_TRUE(DriverIndexSnapshot()->records.empty());
  EXPECT_NE(Log().find("No drivers imported: the override folder"), std::string::npos);
}

}  // namespace
