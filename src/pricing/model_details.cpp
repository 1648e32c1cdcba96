// The product details found for models, kept for the life of the process. Each model is
// read from a product page once; the first entry stays.
#include <map>
#include <mutex>

#include "pricing/pricing_file.h"

namespace {

struct ModelDetailList {
  std::mutex mutex;
  std::map<std::string, ModelDetails> entries;
};

ModelDetailList& List() {
  static ModelDetailList list;
  return list;
}

}  // namespace

bool FindModelDetails(const std::string& model, ModelDetails& details) {
  ModelDetailList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  auto it = list.entries.find(model);
  if (it == list.entries.end()) return false;
  details = it->second;
  return true;
}

void AddModelDetails(const std::string& model, const ModelDetails& details) {
  ModelDetailList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.entries.emplace(model, details);
}

void ClearModelDetails() {
  ModelDetailList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.entries.clear();
}
