// The grade list and the parameter list of the chosen grade: add, update, delete, move.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "profiles/grade_catalogue.h"
#include "profiles/grade_editor.h"

namespace {

// The longest grade name accepted, counted in bytes.
constexpr size_t kGradeNameEntryWidth = 31;
constexpr const char* kGradeFileError = "Grade File Error";

// The grade name typed, trimmed; "" after a box under `caption` saying why it is refused.
std::string TakeGradeName(const std::string& typed, const char* caption) {
  // Only emptiness is judged here; the remaining rules are in GradeNameRefusal.
  const std::string name = TrimmedText(typed);
  if (name.empty()) {
    GetConsole().Notify(caption, "You must type in a valid Grade Name");
    return {};
  }
  return name;
}

// Why the grade file cannot hold `name`, or "".
std::string GradeNameRefusal(const std::string& name) {
  // Rules are tried in order and the first one broken gives the message, so a name that breaks
  // several rules hears only about the first.
  if (name.find('"') != std::string::npos) return "A Grade Name cannot hold a double quote (\").";
  // The file would read it as the heading of a grade.
  if (name.find("[GRADE") != std::string::npos) return "A Grade Name cannot hold \"[GRADE\".";
  for (char c : name) {
    // Bytes below a space are refused, tab and newline included. The unsigned cast lets bytes of
    // 128 and above through.
    if (static_cast<unsigned char>(c) < ' ') return "A Grade Name cannot hold control characters.";
  }
  // Checked after the content rules, so a long name holding a quote is told about the quote.
  if (name.size() > kGradeNameEntryWidth) return FormatText("A Grade Name holds at most %zu characters.", kGradeNameEntryWidth);
  return {};
}

// An empty tail (from at or past the end) counts as no digits, so "-" or "0x" alone is refused.
bool AllDigits(const std::string& text, size_t from, bool hex) {
  if (from >= text.size()) return false;
  for (size_t i = from; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
  }
  return true;
}

// The limit as stored: for SCORE a number rewritten with one decimal, for raw types a decimal
// integer ("0x" hexadecimal allowed) as typed; either may end in "%". "" when refused.
std::string StoredLimit(const std::string& typed, bool score) {
  // Whitespace around the text is trimmed. One trailing % is taken off and put back after the
  // number passes. Example: "80 %" keeps its inner space after trimming and is refused.
  std::string text = TrimWhiteSpace(typed);
  const bool percent = !text.empty() && text.back() == '%';
  if (percent) text.pop_back();
  std::string stored;
  if (score) {
    char* end = nullptr;
    // strtod must consume the whole text, and inf or nan are refused. Example: "7" is stored as
    // "7.0", "1e3" as "1000.0", and "80x" is refused.
    const double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) return {};
    stored = FormatText("%.1lf", value);
  } else {
    // One leading minus may precede the digits or the 0x prefix: "-20" and "-0x1F" pass, while
    // "+5" and "0x" do not. Raw text is stored as typed, so "007" stays "007".
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const bool hex = text.compare(sign, 2, "0x") == 0 || text.compare(sign, 2, "0X") == 0;
    if (!AllDigits(text, sign + (hex ? 2 : 0), hex)) return {};
    stored = text;
  }
  if (percent) stored += "%";
  // The % counts toward kParameterValueWidth, and a result that is too long is refused the same
  // way as a bad number.
  return stored.size() > kParameterValueWidth ? std::string() : stored;
}

}  // namespace

bool GradeEditor::SetGradeName(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept as typed; trimming and checks wait until AddGrade or UpdateGrade.
  v_.grade_name = text;
  return true;
}

bool GradeEditor::SetColour(const std::string& text) {
  int rgb[3];
  char tail = 0;
  // sscanf must fill exactly three numbers. A fourth conversion succeeds only when something
  // follows the third number, which refuses the text. Example: " 255, 0 ,0 " reads as 255,0,0, and
  // "255,0,0x" is refused.
  const bool read = std::sscanf(text.c_str(), " %d , %d , %d %c", &rgb[0], &rgb[1], &rgb[2], &tail) == 3;
  bool in_range = read;
  for (int c : rgb) in_range = in_range && c >= 0 && c <= 255;
  if (!in_range) {
    GetConsole().Notify("Grade Color Error",
                        "A color is three numbers from 0 to 255 for red, green and blue, separated by commas "
                        "(for example 255,0,0).");
    return false;
  }
  // The lock is taken only after parsing, because the check touches no shared state.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < 3; ++i) v_.rgb[i] = rgb[i];
  return true;
}

bool GradeEditor::SetBlackFont(bool black) {
  std::lock_guard<std::mutex> lock(mutex_);
  v_.black_font = black;
  return true;
}

bool GradeEditor::SetAction(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(position, kGradeActions.size())) return false;
  v_.action = position;
  return true;
}

void GradeEditor::ShowGrade() {
  // Showing a grade always clears the parameter choice. An invalid grade position becomes -1 and
  // leaves the Grade Setup controls as they were.
  v_.parameter = -1;
  if (!ValidPosition(v_.grade, v_.record.grades.size())) {
    v_.grade = -1;
    return;
  }
  const Grade& g = v_.record.grades[v_.grade];
  for (int i = 0; i < 3; ++i) v_.rgb[i] = g.rgb[i];
  // A font whose red part is 0 shows as black, and any other red value shows as white;
  // GradeOfControls writes 0 or 255 into all three parts.
  v_.black_font = g.font_rgb[0] == 0;
  v_.grade_name = g.name;
  // Any action other than FAIL shows as NONE.
  v_.action = g.action == "FAIL" ? 1 : 0;
}

bool GradeEditor::ChooseGrade(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(position, v_.record.grades.size())) return false;
  v_.grade = position;
  ShowGrade();
  return true;
}

namespace {

// The grade of the Grade Setup controls, or false after a box under `caption`.
bool GradeOfControls(const GradeEditorView& v, const char* caption, Grade& grade) {
  // The name is judged first, so a refused name is reported before the grade is built; colours,
  // font and action come from the controls unchanged.
  const std::string name = TakeGradeName(v.grade_name, caption);
  if (name.empty()) return false;
  const std::string refusal = GradeNameRefusal(name);
  if (!refusal.empty()) {
    GetConsole().Notify(caption, refusal);
    return false;
  }
  grade.name = name;
  grade.action = kGradeActions[v.action];
  for (int i = 0; i < 3; ++i) {
    grade.rgb[i] = v.rgb[i];
    // The font colour is all 0 or all 255, the form that ShowGrade reads back.
    grade.font_rgb[i] = v.black_font ? 0 : 255;
  }
  return true;
}

}  // namespace

bool GradeEditor::AddGrade() {
  std::lock_guard<std::mutex> lock(mutex_);
  constexpr const char* kCaption = "Grade Creation Error";
  // An empty name is reported before the grade limit. GradeOfControls repeats this check with the
  // full name rules.
  if (TakeGradeName(v_.grade_name, kCaption).empty()) return false;
  // The limit is checked against the stored record's count: at kMaxGrades grades, adding is
  // refused.
  if (v_.record.grades.size() >= kMaxGrades) {
    GetConsole().Notify(kCaption, "Maximum number of grades already exists!");
    return false;
  }
  GradeFile record = Current();
  Grade grade;
  if (!GradeOfControls(v_, kCaption, grade)) return false;
  record.grades.push_back(std::move(grade));
  // On refusal nothing is added and the choice stays as it was. On success the new last grade
  // becomes the chosen one, with no parameter chosen.
  if (!Store(std::move(record), kCaption, true)) return false;
  v_.grade = static_cast<int>(v_.record.grades.size()) - 1;
  v_.parameter = -1;
  return true;
}

bool GradeEditor::UpdateGrade() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(v_.grade, v_.record.grades.size())) return false;
  constexpr const char* kCaption = "Grade Update Error";
  Grade grade;
  if (!GradeOfControls(v_, kCaption, grade)) return false;
  GradeFile record = Current();
  Grade& target = record.grades[v_.grade];
  // The grade's parameter list carries over: Grade Setup controls replace only the name, action
  // and colours.
  grade.params = std::move(target.params);
  target = std::move(grade);
  return Store(std::move(record), kCaption, true);
}

bool GradeEditor::DeleteGrade() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(v_.grade, v_.record.grades.size())) return false;
  GradeFile record = Current();
  // The erase is applied to a copy, so a failed write keeps the grade in the list.
  record.grades.erase(record.grades.begin() + v_.grade);
  if (!Store(std::move(record), kGradeFileError, false)) return false;
  // After a deletion the first grade is chosen, not the neighbour, and its values are loaded into
  // the controls.
  v_.grade = v_.record.grades.empty() ? -1 : 0;
  ShowGrade();
  return true;
}

bool GradeEditor::MoveGradeUp() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first grade cannot move up. The choice follows the moved grade only after the write
  // succeeds.
  if (!ValidPosition(v_.grade, v_.record.grades.size()) || v_.grade == 0) return false;
  GradeFile record = Current();
  std::swap(record.grades[v_.grade], record.grades[v_.grade - 1]);
  if (!Store(std::move(record), kGradeFileError, false)) return false;
  --v_.grade;
  return true;
}

bool GradeEditor::MoveGradeDown() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Testing grade + 1 refuses the last grade. The grade < 0 test is also needed, because -1 + 1 =
  // 0 would pass for any non-empty list.
  if (!ValidPosition(v_.grade + 1, v_.record.grades.size()) || v_.grade < 0) return false;
  GradeFile record = Current();
  std::swap(record.grades[v_.grade], record.grades[v_.grade + 1]);
  if (!Store(std::move(record), kGradeFileError, false)) return false;
  ++v_.grade;
  return true;
}

bool GradeEditor::SetParameterRow(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The position indexes the current drive type's catalogue rows, which TakeParameter rebuilds in
  // the same order.
  if (!ValidPosition(position, v_.parameter_rows.size())) return false;
  v_.parameter_row = position;
  return true;
}

bool GradeEditor::SetParameterType(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(position, kParameterTypes.size())) return false;
  v_.parameter_type = position;
  return true;
}

bool GradeEditor::SetQualifier(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(position, kParameterQualifiers.size())) return false;
  v_.qualifier = position;
  return true;
}

bool GradeEditor::SetLimit(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  v_.limit = text;
  return true;
}

bool GradeEditor::ChooseParameter(int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A parameter can only be chosen inside a chosen grade.
  if (!ValidPosition(v_.grade, v_.record.grades.size())) return false;
  const std::vector<GradeParameter>& params = v_.record.grades[v_.grade].params;
  if (!ValidPosition(position, params.size())) return false;
  v_.parameter = position;
  const GradeParameter& p = params[position];
  // The row is found by id, trimmed name and vendor together, since ids repeat in the catalogue;
  // separators never match. With no match, for example a parameter the drive type does not list,
  // the row stays -1.
  v_.parameter_row = -1;
  const std::vector<GradeCatalogueEntry> entries = GradeParameterEntries(v_.drive_type);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id != 0 && entries[i].id == p.id && TrimWhiteSpace(entries[i].name) == p.name &&
        entries[i].vendor == p.vendor) {
      v_.parameter_row = static_cast<int>(i);
    }
  }
  // An unknown type shows as RAW, and any qualifier other than ">" shows as "<"; the limit text is
  // shown as stored.
  v_.parameter_type = 0;
  for (size_t i = 0; i < kParameterTypes.size(); ++i) {
    if (kParameterTypes[i] == p.type) v_.parameter_type = static_cast<int>(i);
  }
  v_.qualifier = p.qualifier == ">" ? 1 : 0;
  v_.limit = p.value;
  return true;
}

bool GradeEditor::TakeParameter(GradeParameter& p, const char* caption) {
  // Rebuilds the filtered catalogue, so v_.parameter_row indexes the same vector that the list
  // showed.
  const std::vector<GradeCatalogueEntry> entries = GradeParameterEntries(v_.drive_type);
  // No row, or a separator row, does nothing.
  if (!ValidPosition(v_.parameter_row, entries.size()) || entries[v_.parameter_row].id == 0) return false;
  const GradeCatalogueEntry& entry = entries[v_.parameter_row];
  p.id = entry.id;
  // Names are stored trimmed, the form ChooseParameter compares against.
  p.name = TrimWhiteSpace(entry.name);
  p.vendor = entry.vendor;
  p.type = kParameterTypes[v_.parameter_type];
  p.qualifier = kParameterQualifiers[v_.qualifier];
  // Any type containing SCORE gets a decimal limit; RAW, RAW0, RAW1 and RAW2 get an integer limit.
  const bool score = p.type.find("SCORE") != std::string::npos;
  p.value = StoredLimit(v_.limit, score);
  // StoredLimit returns "" for every refusal, so one message per kind covers bad text and text
  // that is too long.
  if (p.value.empty()) {
    GetConsole().Notify(caption, score ? "The limit of a SCORE must be a number (for example 80 or 80.5)."
                                       : "The limit of a RAW value must be a decimal integer (for example 20 or -1), "
                                         "or 0x and hexadecimal digits, of at most 15 characters.");
    return false;
  }
  return true;
}

bool GradeEditor::AddParameter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(v_.grade, v_.record.grades.size())) return false;
  constexpr const char* kCaption = "Parameter Creation Error";
  GradeFile record = Current();
  // The grade is edited inside a copy of the record, so a refused store leaves the chosen grade
  // unchanged.
  std::vector<GradeParameter>& params = record.grades[v_.grade].params;
  // At kMaxGradeParameters parameters, adding is refused before the controls are read.
  if (params.size() >= kMaxGradeParameters) {
    GetConsole().Notify(kCaption, "Maximum number of parameters already exists!");
    return false;
  }
  GradeParameter p;
  if (!TakeParameter(p, kCaption)) return false;
  params.push_back(std::move(p));
  // The new position is taken before the record is moved into Store.
  const int added = static_cast<int>(params.size()) - 1;
  if (!Store(std::move(record), kCaption, true)) return false;
  // The new parameter becomes the chosen one only after a successful store.
  v_.parameter = added;
  return true;
}

bool GradeEditor::UpdateParameter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(v_.grade, v_.record.grades.size())) return false;
  constexpr const char* kCaption = "Parameter Update Error";
  GradeFile record = Current();
  std::vector<GradeParameter>& params = record.grades[v_.grade].params;
  // An update needs a chosen parameter in the chosen grade. The whole parameter is replaced, its
  // catalogue entry included.
  if (!ValidPosition(v_.parameter, params.size())) return false;
  GradeParameter p;
  if (!TakeParameter(p, kCaption)) return false;
  params[v_.parameter] = std::move(p);
  return Store(std::move(record), kCaption, true);
}

bool GradeEditor::DeleteParameter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ValidPosition(v_.grade, v_.record.grades.size())) return false;
  GradeFile record = Current();
  std::vector<GradeParameter>& params = record.grades[v_.grade].params;
  if (!ValidPosition(v_.parameter, params.size())) return false;
  params.erase(params.begin() + v_.parameter);
  if (!Store(std::move(record), kGradeFileError, false)) return false;
  // After a deletion no parameter is chosen, unlike DeleteGrade, which chooses the first grade.
  v_.parameter = -1;
  return true;
}
