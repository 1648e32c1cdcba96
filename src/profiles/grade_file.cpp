/*
 * Reads and writes grade files: INI-style text with a [GRADES] block and then one [GRADE_n]
 * section per grade, numbered from 0. It also lists the grade files of a folder. FormatGradeFile
 * builds the text that WriteGradeFile saves. ParseGradeFile turns text back into a GradeFile,
 * holding counts and colours to the record's limits through ReadCount and ReadColour. Listing
 * reads only the start of each file and filters on its PROTOCOL key, counting a file without one
 * as ATA. GradeFolder takes the override folder from the shared State().
 */
#include "profiles/grade_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr const char* kSection = "[GRADES]";
// A listing reads no more of a file than its [GRADES] keys need.
constexpr size_t kListingReadSize = 2047;

constexpr const char* kHeader =
    "# if value == -1, value is ignored otherwise value is minimum required for this grade\n"
    "# NOTE  : you can set either RAW values or a score value but not both\n"
    "# NOTE2 : if an attribute does not have a value it's comparison will assume a PASS\n"
    "# PARAM_QUALFIER = \">\", \"<\"\n\n\n";

// std::clamp needs `low` not above `high`; every call here passes 0 with 255 or with a
// non-negative `most`.
int Bounded(int value, int low, int high) { return std::clamp(value, low, high); }

// A value always written between its quotes reads back as written.
std::string Quoted(const std::string& value) { return IniSafeString(value); }

// Leaves `rgb` unchanged when the key is absent or does not hold three comma-separated integers,
// so the Grade keeps its default colour. Otherwise each part is held to 0..255, so "300,-5,128"
// gives 255,0,128.
void ReadColour(const std::string& text, const std::string& section, const char* key, int (&rgb)[3]) {
  std::string value;
  if (GetIniValue(text, section, key, value) == 0) return;
  int r = 0, g = 0, b = 0;
  if (std::sscanf(value.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return;
  rgb[0] = Bounded(r, 0, 255);
  rgb[1] = Bounded(g, 0, 255);
  rgb[2] = Bounded(b, 0, 255);
}

// The count `key` of `section`, held to 0..`most`; a cut is logged.
int ReadCount(const std::string& text, const std::string& section, const char* key, int most) {
  // Starts at 0, so a read that sets nothing yields no items.
  int count = 0;
  GetIniValue(text, section, key, count);
  // For example, COUNT = 12 with `most` 10 logs "12: 10 used." and returns 10; -3 logs "0 used."
  // and returns 0.
  if (count < 0 || count > most) {
    WriteLogF(0, "Grade file %s %s = %d: %d used.\n", section.c_str(), key, count, count < 0 ? 0 : most);
    count = Bounded(count, 0, most);
  }
  return count;
}

// Reads the six PARAMi_ keys of parameter `i`, cutting the text ones to their widths; any key the
// read does not set keeps its GradeParameter default.
GradeParameter ReadParameter(const std::string& text, const std::string& section, int i) {
  GradeParameter p;
  GetIniValue(text, section, FormatText("PARAM%d_NAME", i), p.name, kParameterNameWidth);
  GetIniValue(text, section, FormatText("PARAM%d_VENDOR", i), p.vendor, kParameterVendorWidth);
  GetIniValue(text, section, FormatText("PARAM%d_ID", i), p.id);
  GetIniValue(text, section, FormatText("PARAM%d_TYPE", i), p.type, kParameterTypeWidth);
  GetIniValue(text, section, FormatText("PARAM%d_QUALIFIER", i), p.qualifier, kParameterQualifierWidth);
  GetIniValue(text, section, FormatText("PARAM%d_VALUE", i), p.value, kParameterValueWidth);
  return p;
}

Grade ReadGrade(const std::string& text, int n) {
  // With its bracket, so that "[GRADE_1]" never finds "[GRADE_10]".
  const std::string section = FormatText("[GRADE_%d]", n);
  Grade grade;
  GetIniValue(text, section, "NAME", grade.name, kGradeNameWidth);
  ReadColour(text, section, "RGB", grade.rgb);
  ReadColour(text, section, "FONT_RGB", grade.font_rgb);
  // Clears the "NONE" default of Grade so that the action comes only from the section's ACTION
  // key.
  grade.action.clear();
  GetIniValue(text, section, "ACTION", grade.action, kGradeActionWidth);
  // PARAMS is held to 0..10 before the loop, so at most PARAM0_ to PARAM9_ are read.
  const int params = ReadCount(text, section, "PARAMS", kMaxGradeParameters);
  for (int i = 0; i < params; ++i) grade.params.push_back(ReadParameter(text, section, i));
  return grade;
}

// The name must be longer than four characters, so a name that is only ".grd" is not listed. The
// ending is matched ignoring case, so "A.GRD" counts.
bool IsGradeFileName(const std::string& name) { return name.size() > 4 && fs::EndsWithIgnoreCase(name, ".grd"); }

// The text a listing reads: the start of a regular file (never a device or a pipe).
std::optional<std::string> ReadListingText(const std::string& path) {
  std::error_code error;
  // With an error_code, is_regular_file reports false instead of throwing. A missing path, a
  // folder, a device or a pipe therefore gives nothing and is never opened.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads at most kListingReadSize bytes and shrinks to what gcount says arrived, so a 500-byte
  // file gives 500 characters and a 5000-byte one its first 2047.
  std::string text(kListingReadSize, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  // Text after the first NUL byte is dropped, so the key search sees only the part before it.
  auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

std::vector<std::string> GradeFileNames(const std::string& folder) {
  std::vector<std::string> names;
  // Entries are filtered but not reordered, so callers get the order ListSorted gives.
  for (const std::string& file : fs::ListSorted(fs::Resolve(folder))) {
    if (IsGradeFileName(file)) names.push_back(file);
  }
  return names;
}

}  // namespace

std::string FormatGradeFile(const GradeFile& file) {
  std::string text = kHeader;
  // Grades past kMaxGrades are not written, and COUNT says how many are. A record of 12 grades
  // gives COUNT = 10 and sections [GRADE_0] to [GRADE_9], which ParseGradeFile reads back from 0.
  const int count = static_cast<int>(std::min<size_t>(file.grades.size(), kMaxGrades));
  text += "[GRADES]\n";
  // VERSION is always written as 1; ParseGradeFile does not read it.
  text += FormatText("VERSION         = %d\n", 1);
  text += FormatText("COUNT           = %d\n", count);
  text += FormatText("PROTOCOL        = %d\n", file.protocol);
  text += FormatText("HEALTH_TYPE     = %d\n", file.health_type);
  text += FormatText("PRETEST_SMART   = %d\n", file.pretest_smart);
  text += FormatText("PREVAL_SPEEDS   = %d\n", file.preval_speeds);
  text += FormatText("DIAGNOSTIC      = %d\n", file.diagnostic);
  text += FormatText("SEEK_MS         = %d\n", file.seek_ms);
  text += FormatText("SEEK_MS_UNITS   = %d\n", file.seek_ms_units);
  text += FormatText("RNDWRT          = %d\n", file.rndwrt);
  text += FormatText("RNDWRT_UNITS    = %d\n", file.rndwrt_units);
  for (int n = 0; n < count; ++n) {
    const Grade& g = file.grades[n];
    text += FormatText("\n\n%s\n", FormatText("[GRADE_%d]", n).c_str());
    text += FormatText("NAME             = \"%s\"       \n", Quoted(g.name).c_str());
    text += FormatText("RGB              = \"%d,%d,%d\" \n", g.rgb[0], g.rgb[1], g.rgb[2]);
    text += FormatText("FONT_RGB         = \"%d,%d,%d\" \n", g.font_rgb[0], g.font_rgb[1], g.font_rgb[2]);
    text += FormatText("ACTION           = \"%s\"       \n", Quoted(g.action).c_str());
    // Parameters are capped the same way, at ten per grade, and PARAMS holds the number written.
    const int params = static_cast<int>(std::min<size_t>(g.params.size(), kMaxGradeParameters));
    text += FormatText("PARAMS           = %d           \n", params);
    for (int i = 0; i < params; ++i) {
      const GradeParameter& p = g.params[i];
      text += FormatText("PARAM%d_NAME      = \"%s\" \n", i, Quoted(p.name).c_str());
      text += FormatText("PARAM%d_VENDOR    = \"%s\" \n", i, Quoted(p.vendor).c_str());
      text += FormatText("PARAM%d_ID        = %d     \n", i, p.id);
      text += FormatText("PARAM%d_TYPE      = \"%s\" \n", i, Quoted(p.type).c_str());
      text += FormatText("PARAM%d_QUALIFIER = \"%s\" \n", i, Quoted(p.qualifier).c_str());
      text += FormatText("PARAM%d_VALUE     = \"%s\" \n", i, Quoted(p.value).c_str());
    }
  }
  return text;
}

std::optional<int> GradeFileProtocol(const std::string& text) {
  int protocol = 0;
  // A return of 0 from GetIniValue is taken as the key being absent. This gives nothing rather
  // than 0, so callers can tell a missing PROTOCOL from ATA.
  if (GetIniValue(text, kSection, "PROTOCOL", protocol) == 0) return std::nullopt;
  return protocol;
}

GradeFile ParseGradeFile(const std::string& text) {
  GradeFile file;
  // PROTOCOL is set only when present and otherwise keeps the default 0. Each other key is read
  // straight into a field that already holds its GradeFile default.
  if (std::optional<int> protocol = GradeFileProtocol(text)) file.protocol = *protocol;
  GetIniValue(text, kSection, "HEALTH_TYPE", file.health_type);
  GetIniValue(text, kSection, "DIAGNOSTIC", file.diagnostic);
  GetIniValue(text, kSection, "SEEK_MS", file.seek_ms);
  GetIniValue(text, kSection, "SEEK_MS_UNITS", file.seek_ms_units);
  GetIniValue(text, kSection, "RNDWRT", file.rndwrt);
  GetIniValue(text, kSection, "RNDWRT_UNITS", file.rndwrt_units);
  GetIniValue(text, kSection, "PRETEST_SMART", file.pretest_smart);
  GetIniValue(text, kSection, "PREVAL_SPEEDS", file.preval_speeds);
  // Grades are read from [GRADE_0] up to COUNT, held to 0..10. A missing section still adds a
  // Grade built from whatever its keys give.
  const int count = ReadCount(text, kSection, "COUNT", kMaxGrades);
  for (int n = 0; n < count; ++n) file.grades.push_back(ReadGrade(text, n));
  return file;
}

std::string WithGradeExtension(const std::string& path) {
  // Only the part after the last slash or backslash is checked and changed, so a dot in a folder
  // name is left alone. "set.v2/ata" gives "set.v2/ata.grd", "set/ata.txt" gives "set/ata.grd",
  // and "set/ATA.GRD" is returned unchanged.
  const size_t cut = path.find_last_of("\\/");
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  std::string name = path.substr(start);
  if (fs::EndsWithIgnoreCase(name, ".grd")) return path;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return path.substr(0, start) + name + ".grd";
}

bool WriteGradeFile(const std::string& path, const GradeFile& file) {
  // An empty path is refused here; WithGradeExtension would otherwise turn it into ".grd".
  if (path.empty()) return false;
  const std::string target = fs::Resolve(WithGradeExtension(path));
  const size_t cut = target.rfind('/');
  // The folder is made only when the resolved path has a '/' past its first character, so "/a.grd"
  // makes no folder.
  if (cut != std::string::npos && cut > 0) fs::CreateDirectories(target.substr(0, cut));
  return fs::SaveText(target, FormatGradeFile(file));
}

std::vector<std::string> ListGradeFiles(const std::string& folder, int protocol) {
  std::vector<std::string> names;
  const std::vector<std::string> files = GradeFileNames(folder);
  // A folder with no ".grd" names logs and gives an empty list without opening any file.
  if (files.empty()) {
    WriteLog("Unable to locate any folders in desired directory\n\n", 0);
    return names;
  }
  const std::string resolved = fs::Resolve(folder);
  for (const std::string& file : files) {
    std::optional<std::string> text = ReadListingText(resolved + "/" + file);
    if (!text) {
      WriteLogF(0, "Could not add %s\n", file.c_str());
      continue;
    }
    // A file without PROTOCOL counts as kGradeAta, so it is listed only when `protocol` is ATA.
    if (GradeFileProtocol(*text).value_or(kGradeAta) != protocol) continue;
    // Drops the last four characters, the ".grd" that IsGradeFileName required, whatever their
    // case.
    names.push_back(file.substr(0, file.size() - 4));
  }
  return names;
}

std::vector<std::string> AllGradeFiles(const std::string& folder) {
  std::vector<std::string> names;
  // Lists by name alone without opening files, so files of every protocol are included, unreadable
  // ones too.
  for (const std::string& file : GradeFileNames(folder)) names.push_back(file.substr(0, file.size() - 4));
  return names;
}

std::string GradeFolder() {
  const std::string& override_folder = State().override_folder;
  // The override folder is prefixed as is, with no separator added.
  return override_folder.empty() ? std::string("config") : override_folder + "Config";
}
