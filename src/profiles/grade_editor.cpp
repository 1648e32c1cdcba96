/*
 * Implements the grade-file editor as one process-wide GradeEditor whose view state v_ mirrors the
 * window. A single mutex guards v_, and the public methods take it before touching that state.
 * Open, ChooseDriveType and ChooseFile run FillFiles, which lists the drive type's grade files and
 * picks the profile's file, then LoadChosen and Load, which read that file into v_.record. Each
 * [GRADES] setter copies the record through Current, changes one field and passes the copy to
 * Store, which writes the file before adopting the copy. Health-score codes are kept per drive
 * type in health_types_, outside the record.
 */
#include "profiles/grade_editor.h"

#include <cctype>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "profiles/grade_catalogue.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"

const std::vector<std::string> kGradeDriveTypes = {"ATA grades", "SCSI grades", "NVME grades"};
// The shown order puts ZPX Scalable first although its code is 1, so SetHealthType maps a position
// to a code by name through HealthTypeCode.
const std::vector<std::string> kHealthTypeNames = {"ZPX Scalable", "ZPX Legacy", "HD Sentinel", "HD Sentinel Strict",
                                                   "SSD Life Left"};
// A position in this list is stored unchanged as the record's diagnostic value, so reordering the
// list changes what stored values mean.
const std::vector<std::string> kDiagnosticNames = {"None",
                                                   "Normal",
                                                   "Extended",
                                                   "Selective  25% (ATA Only)",
                                                   "Selective  50% (ATA Only)",
                                                   "Selective 100% (ATA Only)",
                                                   "Skip for SSD/NVME"};
const std::vector<std::string> kGradeFontNames = {"White Font", "Black Font"};
// ShowGrade reads FAIL as position 1 and any other action as 0; GradeOfControls writes the name at
// the chosen position.
const std::vector<std::string> kGradeActions = {"NONE", "FAIL"};
// TakeParameter gives a type containing SCORE a decimal limit and the other types an integer
// limit.
const std::vector<std::string> kParameterTypes = {"RAW", "RAW0", "RAW1", "RAW2", "SCORE"};
const std::vector<std::string> kParameterQualifiers = {"<", ">"};

namespace {

constexpr const char* kGradeFileError = "Grade File Error";

// Names by code, and the order in which a name is matched to its code: "HD Sentinel Strict"
// before "HD Sentinel".
const char* const kHealthByCode[] = {"ZPX Legacy", "ZPX Scalable", "HD Sentinel", "HD Sentinel Strict",
                                     "SSD Life Left"};
const int kHealthMatchOrder[] = {0, 1, 3, 2, 4};

std::string GradeExtensionCut(const std::string& name) {
  // Cuts ".grd" in any letter case, so a profile's file name compares directly with the listed
  // names, which have no extension.
  return fs::EndsWithIgnoreCase(name, ".grd") ? name.substr(0, name.size() - 4) : name;
}

// The profile's grade file of a drive type, without ".grd".
std::string ProfileGradeFile(int type) {
  // Reads the shared product settings. Any type other than SCSI or NVMe, out-of-range values
  // included, falls back to the ATA file.
  auto settings = GetProductSettings();
  switch (type) {
    case kGradeScsi: return GradeExtensionCut(settings->gradefile_scsi);
    case kGradeNvme: return GradeExtensionCut(settings->gradefile_nvme);
    default: return GradeExtensionCut(settings->gradefile_ata);
  }
}

}  // namespace

int HealthTypeCode(const std::string& name) {
  // find is a substring test, and "HD Sentinel Strict" contains "HD Sentinel". Trying code 3
  // before 2 keeps a strict name from reading as 2. Example: "HD Sentinel Strict" gives 3, "ZPX
  // Legacy" gives 0.
  for (int code : kHealthMatchOrder) {
    if (name.find(kHealthByCode[code]) != std::string::npos) return code;
  }
  // No match gives 1 (ZPX Scalable), the same default each drive type starts with.
  return 1;
}

// An out-of-range code shows as ZPX Scalable, which agrees with HealthTypeCode's default.
std::string HealthTypeName(int code) { return ValidPosition(code, 5) ? kHealthByCode[code] : kHealthByCode[1]; }

std::string GradeParameterListRow(const GradeParameter& p) {
  // Pads the name to 30, the type to 6 and the qualifier to 2 characters, so columns line up while
  // names stay within 30 characters; a longer name pushes the rest right.
  return FormatText("%-30s %-6s %-2s %s", p.name.c_str(), p.type.c_str(), p.qualifier.c_str(), p.value.c_str());
}

GradeEditor& GetGradeEditor() {
  // A function-local static: one editor for the process, built on the first call.
  static GradeEditor editor;
  return editor;
}

void GradeEditor::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_ = true;
  // Resets all view state, the drive type to ATA included, before listing files, so FillFiles
  // lists the ATA grades.
  v_ = GradeEditorView();
  // Every drive type starts at code 1; Load then replaces the current type's code with the one its
  // file holds.
  for (int& h : health_types_) h = 1;
  FillFiles(ProfileGradeFile(kGradeAta));
  LoadChosen();
}

bool GradeEditor::Opened() {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

GradeEditorView GradeEditor::View() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The health code lives outside v_, so the copy gets the current drive type's code. The copy is
  // taken under the lock, so a caller never sees half an update.
  GradeEditorView view = v_;
  view.health_type = health_types_[v_.drive_type];
  return view;
}

void GradeEditor::FillFiles(const std::string& profile_file) {
  // The choice starts at the first listed file and moves to the last listed name that equals the
  // profile's file, ignoring case. An empty list leaves -1, which LoadChosen turns into an empty
  // path.
  v_.files = ListGradeFiles(GradeFolder(), v_.drive_type);
  v_.file = v_.files.empty() ? -1 : 0;
  for (size_t i = 0; i < v_.files.size(); ++i) {
    if (fs::EqualsIgnoreCase(v_.files[i], profile_file)) v_.file = static_cast<int>(i);
  }
  // Catalogue rows depend on the drive type, so each refill clears the row choice.
  v_.parameter_rows = GradeParameterRows(v_.drive_type);
  v_.parameter_row = -1;
}

void GradeEditor::LoadChosen() {
  // An invalid choice yields an empty path, which Load treats as no file and shows only the
  // defaults.
  const std::string path =
      ValidPosition(v_.file, v_.files.size()) ? GradeFolder() + "\\" + v_.files[v_.file] + ".grd" : std::string();
  Load(path);
}

void GradeEditor::Load(const std::string& path) {
  WriteLogF(0, "%s\n", path.c_str());
  // An empty or unreadable file shows the defaults, nothing of the file shown before.
  v_.record = GradeFile();
  v_.record.protocol = v_.drive_type;
  // The default code is recorded first, so a missing or unreadable file still leaves this drive
  // type with code 1.
  health_types_[v_.drive_type] = v_.record.health_type;
  v_.path = path;
  v_.grade = -1;
  v_.parameter = -1;
  // An empty path skips the read. The path is resolved only for reading; v_.path keeps the form it
  // was given.
  std::optional<std::string> text = path.empty() ? std::nullopt : LoadSettingsText(fs::Resolve(path));
  if (text) {
    GradeFile file = ParseGradeFile(*text);
    // A file keeps its own interface: the editor follows it.
    std::optional<int> protocol = GradeFileProtocol(*text);
    // When the file names another valid interface, the editor switches to it and refills the list
    // for that type, choosing this file by its name when it is listed there. FillFiles does not
    // touch the record, so running it before the record is set loses nothing.
    if (protocol && ValidPosition(*protocol, kGradeProtocolCount) && *protocol != v_.drive_type) {
      v_.drive_type = *protocol;
      FillFiles(GradeExtensionCut(path.substr(path.find_last_of("\\/") + 1)));
    }
    // The protocol is forced to the editor's type, so a file with a missing or invalid protocol is
    // saved under the current drive type.
    file.protocol = v_.drive_type;
    health_types_[v_.drive_type] = file.health_type;
    v_.record = std::move(file);
  }
  // Rebuilt every time, so the rows always follow the drive type that Load ends with.
  v_.parameter_rows = GradeParameterRows(v_.drive_type);
}

GradeFile GradeEditor::Current() const {
  // Returns a copy, so callers can change it and hand it to Store without touching v_.record until
  // the write succeeds.
  GradeFile record = v_.record;
  record.protocol = v_.drive_type;
  record.health_type = health_types_[v_.drive_type];
  return record;
}

// Takes the record by value: on any refusal the copy is dropped and v_.record stays as it was.
bool GradeEditor::Store(GradeFile record, const char* caption, bool new_text) {
  record.protocol = v_.drive_type;
  // The file's keys are found by searching its text: a stored text holding one of them
  // would read back as something else.
  if (new_text && ParseGradeFile(FormatGradeFile(record)) != record) {
    GetConsole().Notify(caption,
                        "This text cannot be stored in a grade file as typed: the file would read it back "
                        "differently (it holds one of the file's keys, such as NAME, ACTION, RGB or PARAMS).");
    return false;
  }
  // With no file being edited (an empty path), the change is kept in memory only and no box
  // appears.
  if (!v_.path.empty()) {
    // The path as WithGradeExtension forms it replaces v_.path, so later writes go to the same
    // file.
    const std::string path = WithGradeExtension(v_.path);
    if (!WriteGradeFile(path, record)) {
      GetConsole().Notify(caption, FormatText("The grade file %s could not be written.", path.c_str()));
      return false;
    }
    WriteLog("Grade save.\n", 0);
    v_.path = path;
  }
  // Adopted only after a successful write, together with the health code that lives outside the
  // record.
  health_types_[v_.drive_type] = record.health_type;
  v_.record = std::move(record);
  return true;
}

bool GradeEditor::ChooseDriveType(int type) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An invalid type changes nothing, not even the file list.
  if (!ValidPosition(type, kGradeProtocolCount)) return false;
  v_.drive_type = type;
  // Each drive type opens the profile's own grade file for that type, whatever file was chosen
  // under the previous type.
  FillFiles(ProfileGradeFile(type));
  LoadChosen();
  return true;
}

bool GradeEditor::ChooseFile(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A position outside the list is refused before anything changes.
  if (!ValidPosition(position, v_.files.size())) return false;
  v_.file = position;
  LoadChosen();
  return true;
}

bool GradeEditor::SetHealthType(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(position, kHealthTypeNames.size())) return false;
  GradeFile record = Current();
  record.health_type = HealthTypeCode(kHealthTypeNames[position]);
  return Store(std::move(record), kGradeFileError, false);
}

bool GradeEditor::SetDiagnostic(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(position, kDiagnosticNames.size())) return false;
  GradeFile record = Current();
  // The position itself is the stored diagnostic value.
  record.diagnostic = position;
  return Store(std::move(record), kGradeFileError, false);
}

namespace {

// A whole number of seconds as typed, or false after a box saying why not.
bool ReadSeconds(const std::string& text, const char* what, int& seconds) {
  // At most nine digits keep stoi inside int range, so 999999999 is the largest value. A sign,
  // spaces or an empty text are refused.
  bool digits = !text.empty() && text.size() <= 9;
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) {
    GetConsole().Notify("Grading Test Error",
                        FormatText("The %s must be a whole number of seconds (0 to 999999999).", what));
    return false;
  }
  seconds = std::stoi(text);
  return true;
}

}  // namespace

bool GradeEditor::SetSeek(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  GradeFile record = Current();
  // A refused text returns before the copy reaches Store, so the file stays as it was.
  if (!ReadSeconds(text, "Seek Test time", record.seek_ms)) return false;
  return Store(std::move(record), kGradeFileError, false);
}

bool GradeEditor::SetRndWrt(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  GradeFile record = Current();
  if (!ReadSeconds(text, "Rnd Wrt/Vfy Test time", record.rndwrt)) return false;
  return Store(std::move(record), kGradeFileError, false);
}

bool GradeEditor::SetPretestSmart(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  GradeFile record = Current();
  // Stored as the flag values 1 or 0.
  record.pretest_smart = on ? 1 : 0;
  return Store(std::move(record), kGradeFileError, false);
}

bool GradeEditor::SetPrevalSpeeds(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  GradeFile record = Current();
  record.preval_speeds = on ? 1 : 0;
  return Store(std::move(record), kGradeFileError, false);
}

bool GradeEditor::Duplicate(const std::string& name) {
  // Surrounding whitespace is trimmed; an empty name returns false with no box.
  const std::string file = TrimWhiteSpace(name);
  if (file.empty()) return false;
  // A name that CleanNamePart would change, or one holding a double quote, is refused.
  if (fs::CleanNamePart(file) != file || file.find('"') != std::string::npos) {
    GetConsole().Notify(kGradeFileError,
                        "A grade file name is a plain file name: it cannot hold a folder, \\ / : * ? \" < > |"
                        " or control characters.");
    return false;
  }
  const std::string folder = GradeFolder();
  // The ".grd" rule is applied before the existence check, so the check compares the name that is
  // actually written.
  const std::string path = WithGradeExtension(folder + "\\" + file);
  const std::string written = path.substr(path.find_last_of("\\/") + 1);
  const std::vector<std::string> existing = AllGradeFiles(folder);
  bool exists = false;
  // Listed names have no extension, so ".grd" is appended before the case-blind comparison.
  for (const std::string& other : existing) exists = exists || fs::EqualsIgnoreCase(other + ".grd", written);
  // Asked without the lock: the window keeps answering while the box waits.
  if (exists && GetConsole().Ask("Save As", written + " already exists.\r\nDo you want to replace it?",
                                 Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    return false;
  }
  {
    // The lock covers the write and the reload together, so no other call sees the refilled list
    // without the new record loaded.
    std::lock_guard<std::mutex> lock(mutex_);
    // The grade folder is created first, so the first file can be written into a folder that does
    // not exist yet.
    fs::CreateDirectories(fs::Resolve(folder));
    // Writes the current record, drive type and health code filled in, under the new name; the
    // previously edited file is left as it is.
    if (!WriteGradeFile(path, Current())) {
      GetConsole().Notify(kGradeFileError, FormatText("The grade file %s could not be written.", path.c_str()));
      return false;
    }
    // Chooses the new file by name and loads it, so later edits go to the copy.
    FillFiles(GradeExtensionCut(written));
    LoadChosen();
  }
  // The grade option list is republished only for a new name, since replacing a file leaves the
  // set of names the same. This runs after the lock is released.
  if (!exists) GetProfileHooks().publish_option_list(OptionList::kGrades);
  return true;
}
