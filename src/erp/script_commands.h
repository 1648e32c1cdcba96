// The command families of the script language. Each runs one checked line of its family
// (`sub` is the subcommand's index, `words` the split line).
#pragma once

#include "erp/script_run.h"
#include "erp/script_words.h"

void RunVariableLine(ScriptRun& run, int sub, const ScriptLineWords& words);
void RunHttpLine(ScriptRun& run, int sub, const ScriptLineWords& words);
void RunMessageLine(ScriptRun& run, int sub, const ScriptLineWords& words);
void RunSetLine(ScriptRun& run, int sub, const ScriptLineWords& words);
void RunExecuteLine(ScriptRun& run, int sub, const ScriptLineWords& words);
// True when the IF's condition holds (its lines run); false: they are skipped.
bool EvaluateIfLine(ScriptRun& run, const ScriptLineWords& words);
