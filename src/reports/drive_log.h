// Reading one device log into a device record: the labelled lines, the result words, user
// fields, the SMART table and the markers. Verification and the system XML are separate.
#pragma once

#include <string>
#include <vector>

#include "reports/report_records.h"

// Note kinds of the note table.
constexpr int kNoteWarning = 1;
constexpr int kNotePlan = 2;
constexpr int kNoteRule = 5;

// A note the log raises, added to the collection by the caller. `plan` marks the one whose
// index the record keeps as its plan note.
struct LogNote {
  int kind = 0;
  std::string text;
  bool plan = false;
};

// Parses the text-mode view of a log into `dev` (which should be fresh). With `unfinished`
// only logs without a results line are taken (result "Partial", code 0); otherwise only
// logs with a reportable result word. False when the log is not taken: no start marker in
// its first 200 bytes (nothing is read then), or not in the wanted state (the record is
// still filled, for verification). The grade position comes from the grade file the log
// names (profiles/report_grade_table.h).
bool ParseDriveLog(const std::string& text, bool unfinished, report_device_struct& dev,
                   std::vector<LogNote>& notes);

// Local seconds of a "MM/DD/YYYY" date and "HH:MM:SS" time; -1 when they do not parse.
int64_t LogDateSeconds(const std::string& date, const std::string& time);
