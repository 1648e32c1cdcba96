// The devices' requests: a GET asks for the script that starts (or resumes) a run, a POST
// reports one output and gets the next piece. The slot table's lock is held only for the
// slot work; the pauses before an answer wait on the delay queue, outside it.
#include <atomic>

#include "chromebook/endpoint.h"
#include "chromebook/endpoint_internal.h"
#include "chromebook/endpoint_slots.h"
#include "chromebook/run_steps.h"
#include "foundation/chromebook_sessions.h"
#include "foundation/date_text.h"
#include "foundation/log.h"
#include "platform/clock.h"

namespace {

// The pause before a run's first script, and before the answer to the previous-run check.
constexpr int64_t kAnswerPauseMs = 1000;

std::atomic<uint64_t> last_run_id{0};

HttpResponse Script(std::string text) {
  HttpResponse r = HttpResponse::Text(200, std::move(text));
  r.content_type = "Text";
  return r;
}

void AnswerScriptRequest(const HttpRequest& request, const HttpReply& reply, DelayQueue& waits) {
  RunContext ctx = CurrentRunContext();
  const std::string& address = request.client_address;
  if (address == ctx.settings.server_ip) {
    reply.Send(HttpResponse::Close());
    return;
  }
  const uint64_t run_id = ++last_run_id;
  ScriptDecision decision;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    decision = DecideScriptRequest(slots, address, ctx, run_id, EndOfRunRunning);
  });
  if (!decision.log.empty()) WriteLog(decision.log, 0);
  switch (decision.kind) {
    case ScriptDecision::kBusy:
      reply.Send(Script(ChromebookRunSteps().all_slots_busy_piece()));
      return;
    case ScriptDecision::kReentry:
      reply.Send(Script(ChromebookRunSteps().reentry_piece(ctx)));
      return;
    case ScriptDecision::kNewRun:
      NotifyChromebookSessionsChanged();
      break;
  }
  const int index = decision.index;
  waits.After(kAnswerPauseMs, [reply, ctx, index, run_id] {
    std::tm now = LocalTime(DateNow());
    std::string date = DateText(now), time = TimeText(now);
    int64_t tick = ctx.tick();
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      if (slots[index].run_id == run_id) MarkRunStarted(slots[index], tick, date, time);
    });
    reply.Send(Script(ChromebookRunSteps().first_piece(ctx)));
  });
}

// The previous-run check reads files, so it runs after the pause with the lock let go.
void AnswerAfterPreviousRunCheck(const HttpReply& reply, DelayQueue& waits, const RunContext& ctx, int index,
                                 uint64_t run_id, const std::string& serial, const std::string& answer) {
  waits.After(kAnswerPauseMs, [reply, ctx, index, run_id, serial, answer] {
    std::optional<PreviousRun> previous = ChromebookRunSteps().find_previous_run(serial, ctx);
    std::string text = answer;
    bool same_run = false;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      if (slots[index].run_id != run_id) return;
      same_run = true;
      text += ChromebookRunSteps().answer_previous_run(slots[index], previous, ctx);
    });
    reply.Send(same_run ? Script(text) : HttpResponse::Close());
  });
}

void AnswerReport(const HttpRequest& request, const HttpReply& reply, DelayQueue& waits) {
  RunContext ctx = CurrentRunContext();
  bool known = false;
  int index = -1;
  uint64_t run_id = 0;
  std::string serial;
  PostOutcome outcome;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    index = SlotTable::Lookup(slots, request.client_address);
    if (index < 0) return;
    known = true;
    Slot& slot = slots[index];
    slot.posted = 1;
    slot.lives = 1;
    // An empty enrollment answer must still end the run (as enrolled), not stall it.
    if (request.body.empty() && slot.status.find("Checking Enrollment Status") == std::string::npos) return;
    outcome = ChromebookRunSteps().handle_post(slot, index, request.body, ctx);
    run_id = slot.run_id;
    serial = slot.record.serial_number;
  });
  if (!known) {
    reply.Send(HttpResponse::Close());
    return;
  }
  if (!outcome.log.empty()) WriteLog(outcome.log, 0);
  if (outcome.check_previous_run) {
    AnswerAfterPreviousRunCheck(reply, waits, ctx, index, run_id, serial, outcome.answer);
    return;
  }
  reply.Send(Script(outcome.answer));
}

}  // namespace

void AnswerDevice(const HttpRequest& request, const HttpReply& reply, DelayQueue& waits) {
  if (request.method == "GET") {
    AnswerScriptRequest(request, reply, waits);
  } else if (request.method == "POST") {
    AnswerReport(request, reply, waits);
  } else {
    HttpResponse refused = HttpResponse::Text(503, "");
    refused.content_type.clear();
    reply.Send(refused);
  }
}
