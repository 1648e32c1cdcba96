/*
 * Keeps the primary and fallback erasure-method texts under one mutex; readers get a copy, so a
 * later set does not change it.
 */
#include "erp/script_erasure_method.h"

#include <mutex>

namespace {

std::mutex methods_mutex;
ScriptErasureMethods methods;

}  // namespace

ScriptErasureMethods GetScriptErasureMethods() {
  std::lock_guard<std::mutex> lock(methods_mutex);
  return methods;
}

void SetScriptErasureMethod(bool primary, const std::string& text) {
  std::lock_guard<std::mutex> lock(methods_mutex);
  (primary ? methods.primary : methods.fallback) = text;
}
