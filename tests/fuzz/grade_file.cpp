// Grade files sit on a share the clients can write: any text must read within the record's
// limits, and a record whose texts the file can hold must write and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/grade_file.h"

namespace {

// Whether the file holds `text` as it is: the file's keys are found by searching its text, a
// value is read between quotes with its outer spaces dropped, and a line is written by printf.
bool Holdable(const std::string& text) {
  for (const char* word : {"NAME", "RGB", "ACTION", "PARAM", "[", "\""}) {
    if (text.find(word) != std::string::npos) return false;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < ' ') return false;
  }
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

bool Holdable(const GradeFile& file) {
  for (const Grade& g : file.grades) {
    if (!Holdable(g.name) || !Holdable(g.action)) return false;
    for (const GradeParameter& p : g.params) {
      for (const std::string* text : {&p.name, &p.vendor, &p.type, &p.qualifier, &p.value}) {
        if (!Holdable(*text)) return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const GradeFile file = ParseGradeFile(text);
  if (file.grades.size() > kMaxGrades) std::abort();
  for (const Grade& g : file.grades) {
    if (g.params.size() > kMaxGradeParameters || g.name.size() > kGradeNameWidth) std::abort();
  }
  const GradeFile again = ParseGradeFile(FormatGradeFile(file));
  if (again.grades.size() != file.grades.size()) std::abort();
  if (Holdable(file) && again != file) std::abort();
  (void)GradeFileProtocol(text);
  return 0;
}
