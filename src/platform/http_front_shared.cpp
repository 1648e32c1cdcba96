// The registry of shared fronts, one per address:port. A front that is being stopped keeps
// its entry until its listener is closed, so that a new owner of the same address:port waits
// for the port instead of failing to bind it.
#include <condition_variable>
#include <map>

#include "platform/http_front.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::condition_variable closed;
  std::map<std::string, std::weak_ptr<HttpFront>> fronts;
};

Registry& Fronts() {
  static Registry registry;
  return registry;
}

std::string Key(const std::string& address, uint16_t port) { return address + ":" + std::to_string(port); }

}  // namespace

std::shared_ptr<HttpFront> HttpFront::Shared(const std::string& address, uint16_t port,
                                              const HttpFrontOptions& options, int* error_code, std::string* error) {
  Registry& registry = Fronts();
  std::unique_lock<std::mutex> lock(registry.mutex);
  if (port != 0) {
    for (;;) {
      auto it = registry.fronts.find(Key(address, port));
      if (it == registry.fronts.end()) break;
      if (std::shared_ptr<HttpFront> front = it->second.lock()) return front;
      registry.closed.wait(lock);
    }
  }
  auto* created = new HttpFront(address, port, options);
  if (!created->Start()) {
    if (error_code != nullptr) *error_code = created->ErrorCode();
    if (error != nullptr) *error = created->Error();
    delete created;
    return nullptr;
  }
  std::string key = Key(address, created->Port());
  std::shared_ptr<HttpFront> front(created, [key](HttpFront* last) {
    delete last;  // stops the listener and waits for its handlers
    Registry& registry = Fronts();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.fronts.find(key);
    if (it != registry.fronts.end() && it->second.expired()) registry.fronts.erase(it);
    registry.closed.notify_all();
  });
  registry.fronts[key] = front;
  return front;
}
