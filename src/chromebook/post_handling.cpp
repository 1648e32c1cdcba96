// The dispatcher of a run: what a device's post means in its run and what it gets back. A
// status post moves the stage; the posts that pipe their answer into bash get the next piece;
// every other output goes to the parser, which may continue the run itself.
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

}  // namespace

PostOutcome HandlePost(Slot& slot, int index, const std::string& text, const RunContext& ctx) {
  PostOutcome out;
  const bool first_post = slot.first_post_pending != 0;
  if (first_post) slot.phase = kPhaseRunning;

  std::string dispatched = text;
  std::string piece;
  bool produced = false;
  if (IsEnrollmentAnswer(slot, text)) {
    if (RecordEnrollment(slot, text, ctx)) {
      dispatched = "ZPX_STATUS: Process Complete";
    } else {
      piece = DiagnosticsPiece(slot, index, ctx, out.log);
      produced = true;
    }
  }

  const bool status_post = Has(dispatched, "ZPX_STATUS");
  bool echo_stage = false;
  std::string stage;
  if (!produced && status_post) {
    slot.previous_status = slot.status;
    produced = true;
    if (Has(dispatched, "Process Complete")) {
      piece = CompletionAnswer(slot, dispatched, false, ctx);
    } else if (Has(dispatched, "Checking for Previous Run")) {
      slot.status = "Checking for Previous Run";
      if (IsRealSerial(slot.record.serial_number)) {
        out.check_previous_run = true;
        return out;
      }
      piece = DataCollectionPiece(ctx);
    } else if (Has(dispatched, "Data Collection Complete")) {
      piece = EnrollmentPiece(slot, ctx);
    } else if (Has(dispatched, "Unplug Power")) {
      piece = PowerCableWaitPiece(slot, dispatched, ctx);
    } else if (Has(dispatched, "Rebooting")) {
      piece = CompletionAnswer(slot, dispatched, true, ctx);
    } else {
      produced = false;
    }
    if (!produced && slot.phase < kPhaseFinished) {
      slot.status = StageText(dispatched);
      if (Has(slot.status, "Testing (Battery)")) slot.battery_drain_started = true;
      bool manual_pending = ctx.ManualTestsConfigured() && slot.manual_tests != "Done";
      if (Has(slot.status, "New Browser Tab") && manual_pending && !slot.awaiting_web_results) {
        piece = BrowserTabAnswer(slot, ctx);
        produced = true;
        slot.awaiting_web_results = 1;
      } else {
        echo_stage = true;
        stage = slot.status;
      }
    }
  }

  std::string answer = produced ? piece : echo_stage ? stage + "\n" : "";
  if (ctx.settings.enable_debug && (!answer.empty() || !status_post)) {
    DebugDump(slot, index, answer, text, out.log);
  }

  std::string follow;
  if (!produced && slot.failed == 0) follow = Continuation(ParsePost(slot, index, text, ctx, out.log));
  if (echo_stage && Has(stage, "Finalizing Battery Data")) {
    follow += BatteryFinishPiece(slot, ctx);
  }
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
