// Stand-in for the ERP settings' working configuration until that unit is merged.
#include <mutex>

#include "erp/erp_settings.h"

namespace {
std::mutex mutex;
std::shared_ptr<const ErpWorking> working = std::make_shared<ErpWorking>();
}  // namespace

std::shared_ptr<const ErpWorking> GetErpWorking() {
  std::lock_guard<std::mutex> lock(mutex);
  return working;
}

void SetErpWorking(std::shared_ptr<const ErpWorking> w) {
  std::lock_guard<std::mutex> lock(mutex);
  working = std::move(w);
}

void LoadERPSettings() {}
