// The index in force. Only the pointer is guarded: readers copy it and then read an index
// that nobody changes any more.
#include "imaging/driver_index.h"

#include <mutex>

namespace {

std::mutex snapshot_mutex;
std::shared_ptr<const DriverIndex> snapshot = std::make_shared<const DriverIndex>();

}  // namespace

std::shared_ptr<const DriverIndex> DriverIndexSnapshot() {
  std::lock_guard<std::mutex> lock(snapshot_mutex);
  return snapshot;
}

void PublishDriverIndex(std::shared_ptr<const DriverIndex> index) {
  if (!index) index = std::make_shared<const DriverIndex>();
  std::lock_guard<std::mutex> lock(snapshot_mutex);
  snapshot.swap(index);
}

std::mutex& DriverRunMutex() {
  static std::mutex running;
  return running;
}
