// Grade files sit on a share the clients can write: any text must read within the record's
// limits, and what is written from it must read again within them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/grade_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const GradeFile file = ParseGradeFile(text);
  if (file.grades.size() > kMaxGrades) std::abort();
  for (const Grade& g : file.grades) {
    if (g.params.size() > kMaxGradeParameters || g.name.size() > kGradeNameWidth) std::abort();
  }
  const GradeFile again = ParseGradeFile(FormatGradeFile(file));
  if (again.grades.size() != file.grades.size()) std::abort();
  (void)GradeFileProtocol(text);
  return 0;
}
