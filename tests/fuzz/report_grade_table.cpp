// A device log names a grade file on the client-writable share: any text must give at most
// ten grade names and a grade position inside the rules' range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/report_grade_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ReportGradeNames names = ParseReportGradeNames(text);
  if (names.size() > static_cast<size_t>(kMaxReportGrades)) std::abort();
  for (const std::string& name : names) {
    if (name.size() > 99) std::abort();
  }
  const std::string grade = names.empty() ? text.substr(0, 24) : names.back();
  const std::string score = text.substr(text.size() / 2, 8);
  int position = GradePosition(&names, grade, score);
  if (position < 500 - 1000000 || position > 500 + 1000000) std::abort();
  return 0;
}
