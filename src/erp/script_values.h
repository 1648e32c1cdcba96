// What a script line's operands stand for: literals, the device's predefined names,
// the run's variables and the device's user fields; and setting a variable or user field.
#pragma once

#include <string>

#include "erp/script_run.h"

// The predefined names, in look-up order.
const char* const* ScriptPredefinedNames();

// An operand's text: a literal in single quotes (what follows the first quote up to the
// next, at most 2,047 characters), or a trimmed name looked up as predefined name, variable
// and user field; a name found nowhere stands for itself.
std::string ResolveScriptValue(ScriptRun& run, const std::string& operand);
// An operand taken as it is written: the literal's text, or the trimmed name.
std::string ScriptOperandText(const std::string& operand);
// `text` cut to `length` characters (the fixed capacities of the request and message records).
std::string CutScriptText(std::string text, size_t length);
// Whether the operand is a literal.
bool IsScriptLiteral(const std::string& operand);

// Sets the variable `target` (or else the device's user field of that name) to `value`,
// writing the debug line of the assignment. False when neither exists.
bool SetScriptTarget(ScriptRun& run, const std::string& target, const std::string& value);
