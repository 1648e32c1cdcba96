// The grade-file editor behind the "Drive Grading Configuration" window, free of any
// toolkit: it holds one grade file at a time with the window's controls, and writes every
// change to disk at once (no separate save, no undo). Boxes go through GetConsole(); a
// refused value leaves the file as it was. Calls may come from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "profiles/grade_file.h"

// Whether `position` picks one of `count` things.
inline bool ValidPosition(int position, size_t count) {
  return position >= 0 && static_cast<size_t>(position) < count;
}

// The window's fixed lists, in their shown order.
extern const std::vector<std::string> kGradeDriveTypes;      // "ATA grades", ...
extern const std::vector<std::string> kHealthTypeNames;      // "ZPX Scalable", ...
extern const std::vector<std::string> kDiagnosticNames;      // "None", "Normal", ...
extern const std::vector<std::string> kGradeFontNames;       // "White Font", "Black Font"
extern const std::vector<std::string> kGradeActions;         // "NONE", "FAIL"
extern const std::vector<std::string> kParameterTypes;       // "RAW" ... "SCORE"
extern const std::vector<std::string> kParameterQualifiers;  // "<", ">"

// The HEALTH_TYPE code of a health-score name (1 for a name that matches none).
int HealthTypeCode(const std::string& name);
// The name of a HEALTH_TYPE code ("ZPX Scalable" for an unknown code).
std::string HealthTypeName(int code);

// A parameter row of a grade: "%-30s %-6s %-2s %s" (name, type, qualifier, limit).
std::string GradeParameterListRow(const GradeParameter& p);

// What the window shows.
struct GradeEditorView {
  int drive_type = 0;
  std::vector<std::string> files;  // grade files of the list, without extension
  int file = -1;                   // the chosen one
  std::string path;                // the file being edited
  GradeFile record;
  int health_type = 1;             // code of the current drive type
  int grade = -1;                  // the chosen grade
  int parameter = -1;              // the chosen parameter of that grade
  // Grade Setup
  std::string grade_name;
  int rgb[3] = {0, 0, 0};
  bool black_font = false;
  int action = 0;
  // Parameter Setup
  std::vector<std::string> parameter_rows;  // the catalogue rows of the drive type
  int parameter_row = -1;
  int parameter_type = 0;
  int qualifier = 0;
  std::string limit = "20";
};

class GradeEditor {
 public:
  // The opening state: ATA, white text on black, "None", "<", "RAW", limit "20", the ATA
  // files with the profile's GRADEFILE_ATA chosen (else the first), loaded.
  void Open();
  // Whether Open has run since the server started.
  bool Opened();
  GradeEditorView View();

  // The drive-type list (0 ATA, 1 SCSI, 2 NVMe): its files, the profile's file chosen, loaded.
  bool ChooseDriveType(int type);
  // A file of the list by position: loaded.
  bool ChooseFile(int position);

  // [GRADES] values, each saved at once. Refused values (a box said why) return false.
  bool SetHealthType(int position);  // position in kHealthTypeNames
  bool SetDiagnostic(int position);
  bool SetSeek(const std::string& text);
  bool SetRndWrt(const std::string& text);
  bool SetPretestSmart(bool on);
  bool SetPrevalSpeeds(bool on);

  // Grade Setup controls (not saved until add or update).
  bool SetGradeName(const std::string& text);
  bool SetColour(const std::string& text);  // "r,g,b"
  bool SetBlackFont(bool black);
  bool SetAction(int position);
  bool ChooseGrade(int position);
  bool AddGrade();
  bool UpdateGrade();
  bool DeleteGrade();
  bool MoveGradeUp();
  bool MoveGradeDown();

  // Parameter Setup controls.
  bool SetParameterRow(int position);
  bool SetParameterType(int position);
  bool SetQualifier(int position);
  bool SetLimit(const std::string& text);
  bool ChooseParameter(int position);
  bool AddParameter();
  bool UpdateParameter();
  bool DeleteParameter();

  // Saves the record as `name` in the grade folder (".grd" rule), then edits that file.
  bool Duplicate(const std::string& name);

 private:
  // Each runs with mutex_ held.
  void FillFiles(const std::string& profile_file);
  void LoadChosen();
  void Load(const std::string& path);
  // The record as it is saved: the drive type and its health type filled in.
  GradeFile Current() const;
  // Makes `record` the edited one and writes it (when a file is being edited). A failed write,
  // or with `new_text` (a grade or parameter added or changed) a record the file cannot hold
  // as it is, gives a box under `caption` and leaves the record and the file as they were.
  bool Store(GradeFile record, const char* caption, bool new_text);
  void ShowGrade();
  bool TakeParameter(GradeParameter& p, const char* caption);

  std::mutex mutex_;
  bool opened_ = false;
  GradeEditorView v_;
  int health_types_[kGradeProtocolCount] = {1, 1, 1};
};

GradeEditor& GetGradeEditor();
