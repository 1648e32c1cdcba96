// The erasure-method texts a script sets (SET ERASURE_METHOD PRIMARY/FALLBACK) for the
// Chromebook run to read.
#pragma once

#include <string>

struct ScriptErasureMethods {
  std::string primary, fallback;
};

ScriptErasureMethods GetScriptErasureMethods();
void SetScriptErasureMethod(bool primary, const std::string& text);
