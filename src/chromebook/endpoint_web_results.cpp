// The web-results poller's round: for every slot that awaits manual-test results, fetch the
// document named after its serial number from the maker's test web server, hand it to the
// parser under the table's lock, and once the results are complete ask the server to delete
// the document. Every fetch and request runs with the lock let go.
#include <cinttypes>
#include <optional>
#include <vector>

#include "chromebook/endpoint.h"
#include "chromebook/endpoint_internal.h"
#include "chromebook/run_steps.h"
#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

// A results document is a few hundred bytes; anything far larger is not one.
constexpr size_t kLargestDocument = 1024 * 1024;

// A slot picked for this round, with its run_id, so a result fetched later is applied only if the
// slot still holds the same run.
struct Awaiting {
  int index = 0;
  uint64_t run_id = 0;
  std::string serial;
};

std::unique_ptr<InternetRequest> Open(const std::string& address) {
  if (!InternetConnected() || !InternetSessionOpen()) TestForInternetConnection(true);
  std::unique_ptr<InternetRequest> request = OpenURL(address, 0);
  if (request) {
    InternetSettings settings = GetInternetSettings();
    SetProxyCredentials(request.get(), settings.proxy_user, settings.proxy_password);
  }
  return request;
}

std::optional<std::string> Download(const std::string& address) {
  std::unique_ptr<InternetRequest> request = Open(address);
  if (!request) {
    WriteLogF(0, "HTTP_DownloadFile:  InternetOpenURL failed for %s\n", address.c_str());
    return std::nullopt;
  }
  std::string length_text;
  bool announced = request->QueryHeader("Content-Length", length_text);
  // Without a Content-Length the length stays 0, so only the read loop and the size limit bound
  // the body.
  uint64_t length = announced ? std::strtoull(length_text.c_str(), nullptr, 10) : 0;
  std::string body;
  char buffer[16384];
  for (;;) {
    int64_t n = request->Read(buffer, sizeof buffer);
    // A read of zero or less ends the body; a short body is then caught by the length check below.
    if (n <= 0) break;
    body.append(buffer, static_cast<size_t>(n));
    // Checked after each append, so the body may pass the limit by up to one buffer before it is
    // refused.
    if (body.size() > kLargestDocument) {
      WriteLogF(0, "%s refused (larger than %zu bytes)\n", address.c_str(), kLargestDocument);
      return std::nullopt;
    }
  }
  // Only a shortfall fails; a longer body is kept. For example, 500 announced and 480 read logs a
  // 20 byte discrepancy.
  if (announced && body.size() < length) {
    WriteLogF(0, "%s failed (%" PRIu64 " byte discrepancy!)\n%zu bytes written\nYou will need to re-download.",
              address.c_str(), length - body.size(), body.size());
    return std::nullopt;
  }
  return body;
}

// The reply is read and discarded. If the request cannot be opened, nothing is logged, and the
// slot is not polled again because awaiting_web_results is already cleared.
void AskDelete(const RunContext& ctx, const std::string& serial) {
  std::string address = ctx.test_web_server + "/" + PercentEncode(ctx.test_web_account) +
                        "/delete_file.php?FILE=" + PercentEncode(serial + ".json") +
                        "&PW=" + PercentEncode(ctx.test_web_access_word);
  std::unique_ptr<InternetRequest> request = Open(address);
  if (!request) return;
  char buffer[4096];
  while (request->Read(buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

// The slots are collected in one short locked scan, then each one is fetched with the lock let go,
// checking the stop flag before every fetch.
void PollWebResults(const std::atomic<bool>& stop) {
  RunContext ctx = CurrentRunContext();
  if (ctx.test_web_server.empty()) return;
  std::vector<Awaiting> round;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    for (int i = 0; i < kSlotCount; ++i) {
      if (slots[i].awaiting_web_results && !slots[i].record.serial_number.empty()) {
        round.push_back({i, slots[i].run_id, slots[i].record.serial_number});
      }
    }
  });
  for (const Awaiting& slot : round) {
    if (stop.load()) return;
    std::string address = ctx.test_web_server + "/" + PercentEncode(ctx.test_web_account) + "/" +
                          PercentEncode(slot.serial) + ".json";
    if (std::optional<std::string> json = Download(address)) {
      bool complete = false;
      std::string log;
      ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
        Slot& live = slots[slot.index];
        // The slot may have started another run, or received its results, while the fetch ran; the
        // document is then ignored.
        if (live.run_id != slot.run_id || !live.awaiting_web_results) return;
        complete = ChromebookRunSteps().parse_test_data(live, slot.index, *json, ctx, log);
        // Cleared only when the parser reports complete; an incomplete document is fetched again
        // in the next round.
        if (complete) live.awaiting_web_results = 0;
      });
      if (!log.empty()) WriteLog(log, 0);
      // The delete request is sent with the lock let go and after the parser's log is written.
      if (complete) AskDelete(ctx, slot.serial);
    }
    SleepUnlessStopped(1000, stop);
  }
}
