// The dispatcher of a run: what a device's post means in its run and what it gets back. A
// status post moves the stage; the posts that pipe their answer into bash get the next piece;
// every other output goes to the parser, which may continue the run itself.
#include <optional>
#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/post_parser.h"
#include "chromebook/scripts.h"

namespace {

constexpr size_t kStageCapacity = 128;

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The words after "ZPX_STATUS" and its colon, one line, at most 128 characters.
std::string StageText(const std::string& text) {
  size_t at = text.find("ZPX_STATUS") + 10;
  size_t colon = text.find(':', at);
  if (colon != std::string::npos) at = colon + 1;
  at = text.find_first_not_of(' ', at);
  if (at == std::string::npos) return "";
  std::string stage = text.substr(at, text.find_first_of("\r\n", at) - at).substr(0, kStageCapacity);
  while (!stage.empty() && (stage.back() == ' ' || stage.back() == '\t')) stage.pop_back();
  return stage;
}

std::string BrowserTabAnswer(const Slot& slot, const RunContext& ctx) {
  const std::string rule(74, '-');
  return rule + "\n\nOpen a new browser tab copy and paste the following URL...\n" +
         ManualTestUrl(slot, ctx) + "\n\n" + rule + "\n";
}

void DebugDump(const Slot& slot, int index, const std::string& answer, const std::string& text,
               std::string& log) {
  const std::string rule(55, '-');
  log += "\n\n" + rule + "\n";
  log += Fill("\nIDX: %d  IP: %s  SerialNumber: %s | %s\n",
              {std::to_string(index), slot.client_address, slot.record.serial_number, slot.status});
  log += "Description: " + answer + "\n";
  log += "ReceiveBuffer\n" + text + "\n";
  log += rule + "\n";
}

// What the parser continues with: the text before the marker.
std::string Continuation(const std::string& parsed) {
  return parsed.substr(0, parsed.find(kContinuationMarker));
}

// The piece a status post's stage starts, if it starts one. "Checking for Previous Run" with a
// real serial starts none yet: the endpoint looks for the earlier result first.
std::optional<std::string> StagePiece(Slot& slot, const std::string& post, const RunContext& ctx,
                                      PostOutcome& out) {
  if (Has(post, "Process Complete")) return CompletionAnswer(slot, post, false, ctx);
  if (Has(post, "Checking for Previous Run")) {
    slot.status = "Checking for Previous Run";
    out.check_previous_run = IsRealSerial(slot.record.serial_number);
    if (out.check_previous_run) return "";
    return DataCollectionPiece(ctx);
  }
  if (Has(post, "Data Collection Complete")) return EnrollmentPiece(slot, ctx);
  if (Has(post, "Unplug Power")) return PowerCableWaitPiece(slot, post, ctx);
  if (Has(post, "Rebooting")) return CompletionAnswer(slot, post, true, ctx);
  return std::nullopt;
}

}  // namespace

PostOutcome HandlePost(Slot& slot, int index, const std::string& text, const RunContext& ctx) {
  PostOutcome out;
  const bool first_post = slot.first_post_pending != 0;
  if (first_post) slot.phase = kPhaseRunning;

  std::string dispatched = text;
  std::optional<std::string> piece;
  if (IsEnrollmentAnswer(slot, text)) {
    if (RecordEnrollment(slot, text, ctx)) {
      dispatched = "ZPX_STATUS: Process Complete";
    } else {
      piece = DiagnosticsPiece(slot, index, ctx, out.log);
    }
  }

  const bool status_post = Has(dispatched, "ZPX_STATUS");
  bool echo_stage = false;
  std::string stage;
  if (!piece && status_post) {
    slot.previous_status = slot.status;
    piece = StagePiece(slot, dispatched, ctx, out);
    if (out.check_previous_run) return out;
    if (!piece && slot.phase < kPhaseFinished) {
      slot.status = StageText(dispatched);
      if (Has(slot.status, "Testing (Battery)")) slot.battery_drain_started = true;
      bool manual_pending = ctx.ManualTestsConfigured() && slot.manual_tests != "Done";
      if (Has(slot.status, "New Browser Tab") && manual_pending && !slot.awaiting_web_results) {
        piece = BrowserTabAnswer(slot, ctx);
        slot.awaiting_web_results = 1;
      } else {
        echo_stage = true;
        stage = slot.status;
      }
    }
  }

  std::string answer = piece ? *piece : echo_stage ? stage + "\n" : "";
  if (ctx.settings.enable_debug && (!answer.empty() || !status_post)) {
    DebugDump(slot, index, answer, text, out.log);
  }

  std::string follow;
  if (!piece && slot.failed == 0) follow = Continuation(ParsePost(slot, index, text, ctx, out.log));
  if (echo_stage && Has(stage, "Finalizing Battery Data")) follow += BatteryFinishPiece(slot, ctx);
  if (!follow.empty()) {
    // Executable lines follow, so the stage is shown by an echo rather than run as a command.
    answer = echo_stage ? "echo \"" + DoubleQuoteEscaped(stage) + "\"\n" + follow : follow;
  }

  if (first_post) {
    slot.first_post_pending = 0;
    answer = StartBanner() + answer;
  }
  out.answer = answer;
  return out;
}
