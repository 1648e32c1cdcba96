// Grade files (".grd"): for one drive interface, the grading tests the erasure client runs,
// its health-score algorithm, and the grades from best to worst, each with its colour, its
// action and the parameter tests that must all hold for it. Clients read them from the
// override folder's "Config" folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

constexpr int kMaxGrades = 10;
constexpr int kMaxGradeParameters = 10;

// Field widths of the record.
constexpr size_t kGradeNameWidth = 99;
constexpr size_t kGradeActionWidth = 259;
constexpr size_t kParameterNameWidth = 99;
constexpr size_t kParameterVendorWidth = 31;
constexpr size_t kParameterTypeWidth = 31;
constexpr size_t kParameterQualifierWidth = 3;
constexpr size_t kParameterValueWidth = 15;

// Drive interfaces (PROTOCOL).
constexpr int kGradeAta = 0;
constexpr int kGradeScsi = 1;
constexpr int kGradeNvme = 2;
constexpr int kGradeProtocolCount = 3;

struct GradeParameter {
  std::string name, vendor, type, qualifier, value;
  int id = 0;
  bool operator==(const GradeParameter&) const = default;
};

struct Grade {
  std::string name, action = "NONE";
  int rgb[3] = {0, 0, 0};
  int font_rgb[3] = {255, 255, 255};
  std::vector<GradeParameter> params;
  bool operator==(const Grade&) const = default;
};

struct GradeFile {
  int protocol = 0;
  int health_type = 1;
  int pretest_smart = 0;
  int preval_speeds = 0;
  int diagnostic = 1;
  int seek_ms = 10;
  int seek_ms_units = 0;
  int rndwrt = 0;
  int rndwrt_units = 0;
  std::vector<Grade> grades;
  bool operator==(const GradeFile&) const = default;
};

// The file's text (LF line ends; saving makes them CR LF).
std::string FormatGradeFile(const GradeFile& file);
// The record of a file's text, within the record's limits (at most ten grades of ten
// parameters, widths cut, colours held to 0..255). PROTOCOL stays 0 when absent.
GradeFile ParseGradeFile(const std::string& text);
// The [GRADES] PROTOCOL of a file's text, nothing when the key is absent.
std::optional<int> GradeFileProtocol(const std::string& text);

// `path` with its file name ending in ".grd": a name without it has its extension (after
// the name's last ".") replaced, or ".grd" appended. Folder names are left alone.
std::string WithGradeExtension(const std::string& path);
// Saves the file whole under WithGradeExtension(path), making its folder when missing. False
// when it was not written.
bool WriteGradeFile(const std::string& path, const GradeFile& file);
// The names, without extension and sorted ignoring case, of the ".grd" files of `folder`
// whose PROTOCOL is `protocol` (a file without PROTOCOL counts as ATA).
std::vector<std::string> ListGradeFiles(const std::string& folder, int protocol);
// The names, without extension, of every ".grd" file of `folder`.
std::vector<std::string> AllGradeFiles(const std::string& folder);

// Where grade files are kept: the override folder's "Config", or the working folder's
// "config" without an override folder.
std::string GradeFolder();
