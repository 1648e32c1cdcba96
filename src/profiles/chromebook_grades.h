// The grades of a finished Chromebook: the condition (cosmetic) grade from the answers of the
// condition questionnaire, and the functional grade from its tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The condition grade: "Need" while a category has no answer (or there are none); else the
// grade name at the highest answered grade number. A number outside the names gives the
// number as text and a log line.
std::string ConditionGrade(const std::vector<std::optional<int>>& category_numbers,
                           const std::vector<std::string>& grade_names);

// The grade name of one grade number, or the number as text (and a log line) when the names
// hold no such number.
std::string ConditionGradeName(int number, const std::vector<std::string>& grade_names);

// One test of a run's testing status.
struct FunctionalTest {
  std::string result;     // the result text; the test ran only when it holds "PASS" or "FAIL"
                          // in any case
  std::string companion;  // a status text paired with the test: its failure counts only while
                          // this does not contain "Missing" (empty for unpaired tests)
};

struct FunctionalGrades {
  std::string functional, cosmetic;
};

// The grades of a finished run: "F0" when a test run failed (its result contains "FAIL"),
// else `passed_grade` (the profile's FUNCTIONAL_GRADE, "F3" when empty) when a test ran, else
// "not tested"; an empty `cosmetic` becomes "not tested". Appends
// "** Cosmetic %s, Functional %s **\n" to `log`.
FunctionalGrades SetFunctionalGrade(const std::vector<FunctionalTest>& tests, const std::string& passed_grade,
                                    const std::string& cosmetic, std::string& log);
