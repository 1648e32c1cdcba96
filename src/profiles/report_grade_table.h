// The grade tables of log reading: the grade names of the grade file a device log names, so
// that a log's grade becomes its position in that file's list (0 = best). Two tables, one
// for ATA drives and one for all others, each holding the last file loaded into it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

constexpr int kMaxReportGrades = 10;
// Largest grade file a log may name; larger ones are refused.
constexpr size_t kMaxReportGradeFileBytes = 64 * 1024;

// Grade names in file order (at most 10). Never changed once loaded, so a caller may keep
// them while another thread replaces the table.
using ReportGradeNames = std::vector<std::string>;

// The grade names of a grade-file text: COUNT of [GRADES] (held to 0..10), each [GRADE_n]
// NAME in order.
ReportGradeNames ParseReportGradeNames(const std::string& text);

// The grade names of the grade file `name` for the ATA table (`ata`) or the other one. Only
// the name after the last "\" or "/" counts ("Gold" or "Gold.grd"; ".grd" is appended when it
// holds neither ".grd" nor ".GRD"), looked up in the override folder's "Config", then in the
// server folder's "config", never in a folder the name gives. The file must be a regular file
// of 20 bytes to 64 KiB. A table that already holds the same file, unchanged on disk (size and
// modification time), answers without reading it again; a changed file is read again. Failure
// (an empty name, "..", a drive colon or control characters, a missing or unfit file) logs
// "-- done (error)\n" and gives null; the table keeps what it held, and the name is not
// remembered, so the next log naming it tries again.
std::shared_ptr<const ReportGradeNames> LoadReportGradeTable(const std::string& name, bool ata);

// A log's grade position: the index of the first grade named exactly `grade` (when not
// empty); else 1000 when `grade` contains "SelfDiag"; else 500 minus the integer part of
// `health_score` (0 when missing or unreadable).
int GradePosition(const ReportGradeNames* grades, const std::string& grade, const std::string& health_score);

// The grade position of a log with the table of its kind ("ATA Version" not 0: ATA),
// loading the log's "GradeFile" when it names one. The log's grade holds at most
// `grade_length` characters, so each name is compared cut to that length.
int GradePositionOfLog(const std::string& grade_file, const std::string& grade, int ata_version,
                       const std::string& health_score, size_t grade_length);
