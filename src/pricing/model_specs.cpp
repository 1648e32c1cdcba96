// The specifications found for models, kept for the life of the process. Each model is
// read from a product page once; the first entry stays.
#include <map>
#include <mutex>

#include "pricing/pricing_file.h"

namespace {

struct ModelSpecList {
  std::mutex mutex;
  std::map<std::string, ModelSpecs> entries;
};

ModelSpecList& List() {
  static ModelSpecList list;
  return list;
}

}  // namespace

bool FindModelSpecs(const std::string& model, ModelSpecs& specs) {
  ModelSpecList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  auto it = list.entries.find(model);
  if (it == list.entries.end()) return false;
  specs = it->second;
  return true;
}

void AddModelSpecs(const std::string& model, const ModelSpecs& specs) {
  ModelSpecList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.entries.emplace(model, specs);
}

void ClearModelSpecs() {
  ModelSpecList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.entries.clear();
}
