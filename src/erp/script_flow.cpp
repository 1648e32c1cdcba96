// SET, EXECUTE and IF: the lines that change the server's erasure method or the run's course.
#include "erp/script_commands.h"
#include "erp/script_erasure_method.h"
#include "erp/script_values.h"
#include "foundation/log.h"

void RunSetLine(ScriptRun& run, int sub, const ScriptLineWords& words) {
  if (sub != kSetErasureMethod) {
    ResolveScriptValue(run, words.rest);
    return;
  }
  std::string which, value;
  SplitOperands(words.rest, which, value);
  bool primary = ScriptOperandText(which) == "PRIMARY";
  std::string text = ResolveScriptValue(run, value);
  SetScriptErasureMethod(primary, text);
  run.DebugF("  - Set %s erasure method to %s\n", primary ? "primary" : "fallback", text.c_str());
}

void RunExecuteLine(ScriptRun& run, int sub, const ScriptLineWords& words) {
  if (sub == kExecExitScript) {
    run.ended = true;
    return;
  }
  ResolveScriptValue(run, words.rest);
}

bool EvaluateIfLine(ScriptRun& run, const ScriptLineWords& words) {
  // "IF left op right": the split puts the left operand in `sub`, "op right" in `rest`.
  size_t blank = words.rest.find_first_of(" \t");
  std::string right = blank == std::string::npos ? std::string() : words.rest.substr(blank + 1);
  std::string left_value = ResolveScriptValue(run, words.sub);
  std::string right_value = ResolveScriptValue(run, right);
  bool equal = left_value == right_value;
  bool holds = words.rest.find("==") != std::string::npos ? equal : !equal;
  run.Debug(holds ? "  - Evaluated to TRUE, executing contents {}\n"
                  : "  - Evaluated to FALSE, skipping contents {}\n");
  return holds;
}
