/*
 * Keeps the bookkeeping of one script run. The constructor fixes the deadline from the steady
 * clock, Debug writes only to a test run's log, Fault and Stop record error lines, and
 * WithinLimits ends the run once its time or size budget is spent.
 */
#include "erp/script_run.h"

#include "erp/script_file.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"

// A line of 7 gives "LINE_07".
std::string ScriptFaultText(const std::string& name, int line, const std::string& reason) {
  return FormatText("%s: LINE_%02d: %s", name.c_str(), line, reason.c_str());
}

// Time counts from construction: a 30-second limit puts the deadline 30,000 ms after now.
ScriptRun::ScriptRun(const std::string& script_name, ScriptDevice& script_device, const ScriptLimits& run_limits)
    : name(script_name),
      database(IsDatabaseScriptName(script_name)),
      test_run(script_device.slot == kScriptTestRun),
      device(script_device),
      limits(run_limits),
      deadline_ms_(SteadyNowMs() + run_limits.seconds * 1000) {}

void ScriptRun::StartDebugLog() {
  std::string path = fs::Resolve(kScriptDebugLog);
  // Truncated, so each test run's log holds only that run; if it cannot be opened, Debug writes
  // nothing for the whole run.
  debug_.open(path, std::ios::binary | std::ios::trunc);
  Debug(database ? "------------------------------------------ DATABASE SCRIPTING DEBUG LOG "
                   "-----------------------------------\n\n"
                 : "------------------------------------------ HTTP SCRIPTING DEBUG LOG "
                   "-----------------------------------\n\n");
}

void ScriptRun::Debug(const std::string& text) {
  if (!test_run || !debug_.is_open()) return;
  debug_ << fs::ToCrLf(text);
  debug_.flush();
}

// The line goes to the server log at level 1, then the debug log, then outcome.errors.
void ScriptRun::Fault(const std::string& reason) {
  std::string text = ScriptFaultText(name, line, reason);
  WriteLog(text + "\n", 1);
  Debug(text + "\n");
  outcome.errors.push_back(text);
}

void ScriptRun::Stop(const std::string& reason) {
  Fault(reason);
  ended = true;
  stopped = true;
}

ScriptVariable* ScriptRun::FindVariable(const std::string& variable) {
  for (ScriptVariable& v : variables) {
    if (v.name == variable) return &v;
  }
  return nullptr;
}

size_t ScriptRun::Bytes() const {
  size_t total = request.body.size() + request.response.size();
  for (const ScriptVariable& v : variables) total += v.name.size() + v.value.size();
  return total;
}

int64_t ScriptRun::RemainingMs() const { return deadline_ms_ - SteadyNowMs(); }

// Once ended, it returns false without writing another line, so a run stops with one error; time
// is checked before size.
bool ScriptRun::WithinLimits() {
  if (ended) return false;
  if (RemainingMs() <= 0) {
    Stop(FormatText("time limit of %lld s reached", static_cast<long long>(limits.seconds)));
  } else if (Bytes() > limits.bytes) {
    Stop(FormatText("size limit of %zu bytes passed", limits.bytes));
  }
  return !ended;
}
