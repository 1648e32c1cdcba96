// Condition files sit on a share the clients can write: any text must load within the limits,
// and what it loads as must write and load again within them. (Loaded texts may name the
// file's own keys, which the file cannot hold: the editor refuses such texts.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/condition_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string log;
  std::vector<SystemConditionCategory> categories = ParseSystemConditionFile(text, log);
  if (categories.size() > kMaxConditionCategories) std::abort();
  for (const SystemConditionCategory& c : categories) {
    if (c.name.size() > kConditionNameCapacity || c.choices.size() > kMaxConditionChoices) std::abort();
  }
  const std::string written = FormatSystemConditionFile(categories);
  for (const SystemConditionCategory& c : ParseSystemConditionFile(written, log)) {
    if (c.name.size() > kConditionNameCapacity || c.choices.size() > kMaxConditionChoices) std::abort();
  }
  ParseConditionGradeNames(text);
  return 0;
}
