/*
 * Runs script files one at a time. ParseScript waits for a single shared turn, builds a ScriptRun
 * for the device and limits, then reads, parses and steps through the file. Before each line runs,
 * ScriptLineFault checks it: a faulty line is recorded and skipped, and a good one is dispatched
 * by command family, with a false IF jumping to its closing brace. The loop stops once the run's
 * limits no longer hold, and the outcome is copied out before the turn is released. CheckScript
 * applies the same checks to a file without running it or taking the turn.
 */
#include "erp/script_engine.h"

#include <chrono>
#include <semaphore>

#include "erp/script_check.h"
#include "erp/script_commands.h"
#include "erp/script_file.h"
#include "erp/script_run.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

constexpr int64_t kTurnWaitMs = 75000;

// Runs take turns: each has its own state, but a test run's debug log and the operator's
// prompts are one at a time. A run that waits too long does not run at all.
std::binary_semaphore& ScriptTurn() {
  // Starts at 1, so only one run holds the turn at a time.
  static std::binary_semaphore turn(1);
  return turn;
}

bool IsPlainName(const std::string& name) { return name.find_first_of("/\\") == std::string::npos; }

void RunLine(ScriptRun& run, const std::vector<std::string>& lines, size_t& index) {
  ScriptLineWords words = SplitScriptLine(lines[index]);
  int command = ScriptCommandPosition(words.command, run.database);
  int sub = ScriptSubcommandIndex(command, words.sub, run.database);
  switch (command) {
    case kCmdVariable:
      return RunVariableLine(run, sub, words);
    case kCmdRequest:
      return RunHttpLine(run, sub, words);
    case kCmdMessage:
      return RunMessageLine(run, sub, words);
    case kCmdSet:
      return RunSetLine(run, sub, words);
    case kCmdExecute:
      return RunExecuteLine(run, sub, words);
    case kCmdIf:
      // Setting index to the closing line skips the block, and the caller's ++i then moves past
      // the "}" itself. The lines.size() case cannot reach here, because IfFault already rejected
      // an IF with no closing line.
      if (!EvaluateIfLine(run, words)) index = ScriptBlockClose(lines, index);
      return;
    // Blank lines, "}" and any other word have nothing to run.
    default:
      return;
  }
}

void RunLines(ScriptRun& run, const ScriptFile& file) {
  // COUNT faults are recorded up front but do not stop the run; the lines that exist still run.
  for (const ScriptFault& fault : ScriptCountFaults(file)) {
    run.line = fault.line;
    run.Fault(fault.reason);
  }
  // Limits are checked before each line, so a run past its time or size stops before running the
  // next line.
  for (size_t i = 0; i < file.lines.size() && run.WithinLimits(); ++i) {
    run.line = static_cast<int>(i);
    run.Debug("\n" + file.lines[i] + "\n");
    // Only test runs report each line to the editor.
    if (run.test_run && run.device.on_line) run.device.on_line(run.line);
    std::string fault = ScriptLineFault(file.lines, i, run.database);
    if (!fault.empty()) {
      run.Fault(fault);
      continue;
    }
    RunLine(run, file.lines, i);
  }
  // A final limit check for a run that reached its last line, so a limit passed during that line
  // is still recorded; a run ended by EXIT_SCRIPT skips it.
  if (!run.ended) run.WithinLimits();
  run.outcome.completed = !run.stopped;
}

void RunScriptFile(ScriptRun& run) {
  std::string path = ScriptPath(run.name);
  WriteLogF(0, "Script Name: %s\n", path.c_str());
  run.DebugF("Script Name: %s\n", path.c_str());
  // A name that ScriptPath used as it is passes. Any other name must contain no '/' or '\\', so
  // the file is looked for only inside the scripts folder.
  if (path != run.name && !IsPlainName(run.name)) {
    run.Stop("a script is named by a plain name");
    return;
  }
  std::string text;
  if (!fs::ReadText(path, text)) {
    run.Stop("cannot read " + path);
    return;
  }
  ScriptFile file = ParseScriptFile(text);
  // Logs COUNT when the file states one, otherwise the number of lines read.
  WriteLogF(0, "ParseScript - Script Lines : %d\n", file.count < 0 ? static_cast<int>(file.lines.size()) : file.count);
  WriteLogF(0, "ParseScript - Type : %s\n", file.type.c_str());
  RunLines(run, file);
}

}  // namespace

ScriptOutcome ParseScript(const std::string& given, ScriptDevice& device, const ScriptLimits& limits) {
  WriteLogF(0, "\nParseScript stage %d  %s , %d - Before Mutex\n", device.stage, given.c_str(), device.slot);
  // The wait is scaled by SleepScale: a scale of 0.5 turns 75,000 ms into 37,500 ms.
  auto wait = std::chrono::milliseconds(static_cast<int64_t>(static_cast<double>(kTurnWaitMs) * SleepScale()));
  // A run that cannot get the turn returns completed false and a single error, without touching
  // the device.
  if (!ScriptTurn().try_acquire_for(wait)) {
    std::string fault = ScriptFaultText(given, 0, "another script kept the script lock for 75 s; not run");
    WriteLog(fault + "\n", 1);
    ScriptOutcome outcome;
    outcome.errors.push_back(fault);
    return outcome;
  }
  WriteLogF(0, "ParseScript stage %d  %s , %d - After Mutex\n", device.stage, given.c_str(), device.slot);
  // A bare name gets ".api" before the run is built, so "orders" becomes "orders.api".
  std::string name = ScriptFileName(given);
  ScriptOutcome outcome;
  {
    ScriptRun run(name, device, limits);
    if (run.test_run) run.StartDebugLog();
    RunScriptFile(run);
    outcome = run.outcome;
  }
  if (device.slot == kScriptTestRun) GetConsole().OpenDocument(fs::Resolve(kScriptDebugLog));
  WriteLogF(0, "ParseScript stage %d  %s , %d - Release Mutex / complete\n", device.stage, given.c_str(), device.slot);
  ScriptTurn().release();
  return outcome;
}

std::vector<std::string> CheckScript(const std::string& path) {
  std::string text;
  if (!fs::ReadText(path, text)) return {path + ": cannot read the file"};
  ScriptFile file = ParseScriptFile(text);
  // Any ".cfg" in the path marks a database script, which selects the word lists the checks use.
  const bool database = IsDatabaseScriptName(path);
  std::vector<std::string> faults;
  for (const ScriptFault& fault : ScriptCountFaults(file))
    faults.push_back(ScriptFaultText(path, fault.line, fault.reason));
  for (size_t i = 0; i < file.lines.size(); ++i) {
    std::string reason = ScriptLineFault(file.lines, i, database);
    if (!reason.empty()) faults.push_back(ScriptFaultText(path, static_cast<int>(i), reason));
  }
  return faults;
}
