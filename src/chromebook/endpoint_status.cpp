// The status line and slot list the panel shows, as the endpoint last wrote them.
#include <mutex>

#include "chromebook/endpoint.h"
#include "chromebook/endpoint_internal.h"
#include "platform/console.h"

namespace {

// One mutex guards both texts. The setters release it before PanelChanged, so a redraw reading
// through the getters during that call can lock it.
std::mutex texts_mutex;
std::string status_line = "Chromebook Server Status : Not Running";
std::vector<std::string> slot_list;

}  // namespace

void SetChromebookStatus(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(texts_mutex);
    status_line = text;
  }
  GetConsole().PanelChanged(kChromebookPanel);
}

void SetChromebookSlotList(std::vector<std::string> lines) {
  {
    std::lock_guard<std::mutex> lock(texts_mutex);
    slot_list = std::move(lines);
  }
  GetConsole().PanelChanged(kChromebookPanel);
}

// Both getters return copies taken under the lock.
std::string ChromebookStatusLine() {
  std::lock_guard<std::mutex> lock(texts_mutex);
  return status_line;
}

std::vector<std::string> ChromebookSlotList() {
  std::lock_guard<std::mutex> lock(texts_mutex);
  return slot_list;
}
