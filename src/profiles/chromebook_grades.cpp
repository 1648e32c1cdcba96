/*
 * Works out the two grades of a finished Chromebook run. ConditionGrade takes the highest answered
 * grade number across the questionnaire's categories and turns it into a name through
 * ConditionGradeName, which logs and falls back to the number as text when no name exists.
 * SetFunctionalGrade counts the tests that ran and failed, using Ran's upper-cased verdict check,
 * and appends a summary line to the caller's log.
 */
#include "profiles/chromebook_grades.h"

#include <algorithm>
#include <cctype>

#include "foundation/log.h"

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A test ran when its result holds a verdict, "PASS" or "FAIL" in any case (the device's own
// pages may write "Pass"); "Unsupported", "NO_SUPPORT", "N/A" or nothing say it did not run.
bool Ran(const FunctionalTest& test) {
  std::string upper = test.result;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Searching the upper-cased copy lets "Pass", "pass" and "PASS" all count as a run; a result
  // with neither word is skipped by SetFunctionalGrade.
  return Contains(upper, "PASS") || Contains(upper, "FAIL");
}

}  // namespace

std::string ConditionGradeName(int number, const std::vector<std::string>& grade_names) {
  // Bounds check: with the ten default names, number 10 (or -1) logs and returns "10" (or "-1")
  // instead of indexing past the list.
  if (number >= 0 && static_cast<size_t>(number) < grade_names.size()) return grade_names[static_cast<size_t>(number)];
  WriteLogF(0, "Condition grade %d is outside the %d grade names\n", number, static_cast<int>(grade_names.size()));
  return std::to_string(number);
}

std::string ConditionGrade(const std::vector<std::optional<int>>& category_numbers,
                           const std::vector<std::string>& grade_names) {
  if (category_numbers.empty()) return "Need";
  int highest = 0;
  for (size_t i = 0; i < category_numbers.size(); ++i) {
    if (!category_numbers[i]) return "Need";
    // The first answer seeds the maximum, so answers {2, 5, 3} give 5; if every answer is negative
    // the result stays negative and ConditionGradeName falls back to text.
    highest = i == 0 ? *category_numbers[i] : std::max(highest, *category_numbers[i]);
  }
  return ConditionGradeName(highest, grade_names);
}

FunctionalGrades SetFunctionalGrade(const std::vector<FunctionalTest>& tests, const std::string& passed_grade,
                                    const std::string& cosmetic, std::string& log) {
  int run = 0;
  int failed = 0;
  for (const FunctionalTest& test : tests) {
    if (!Ran(test)) continue;
    ++run;
    // A test paired with a companion containing "Missing" counts as run but never as failed, so it
    // can still yield the passed grade.
    if (Contains(test.result, "FAIL") && !Contains(test.companion, "Missing")) ++failed;
  }
  FunctionalGrades grades;
  if (failed > 0) {
    grades.functional = "F0";
  } else if (run > 0) {
    // An empty profile grade defaults to "F3"; a single failure overrides any passed grade with
    // "F0".
    grades.functional = passed_grade.empty() ? "F3" : passed_grade;
  } else {
    grades.functional = "not tested";
  }
  grades.cosmetic = cosmetic.empty() ? "not tested" : cosmetic;
  log += FormatText("** Cosmetic %s, Functional %s **\n", grades.cosmetic.c_str(), grades.functional.c_str());
  return grades;
}
