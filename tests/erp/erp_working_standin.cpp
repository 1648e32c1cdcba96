// Stand-in for the ERP settings' working configuration until that part is merged: the HTTP
// POST values a test sets.
#include "erp/erp_settings.h"

#include <mutex>

namespace {

std::mutex working_mutex;
std::shared_ptr<const ErpWorking> working = std::make_shared<const ErpWorking>();

}  // namespace

std::shared_ptr<const ErpWorking> GetErpWorking() {
  std::lock_guard<std::mutex> lock(working_mutex);
  return working;
}

void SetErpWorking(std::shared_ptr<const ErpWorking> next) {
  std::lock_guard<std::mutex> lock(working_mutex);
  working = next ? next : std::make_shared<const ErpWorking>();
}
