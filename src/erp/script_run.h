// One run of a script: its own variables, HTTP request and operator message (never shared
// with another run), its limits, and where its debug and error lines go.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "erp/script_engine.h"
#include "foundation/log.h"

constexpr int kMaxScriptVariables = 31;
constexpr size_t kMaxVariableName = 63;
constexpr size_t kMaxScriptValue = 2047;
constexpr int kMaxMessageFields = 6;
constexpr int kMaxFieldChoices = 20;
constexpr size_t kMaxFieldText = 63;
// A prompt window is shown again until it is answered in full, but at most this often: the
// server cannot abort an erasure, and a console nobody watches answers Cancel at once.
constexpr int kMaxPromptRounds = 10;

struct ScriptVariable {
  std::string name, value;
};

struct ScriptRequest {
  std::string url, request_type, content_type, authorization, header, body, response;
};

struct ScriptMessageField {
  std::string label, value;
  std::vector<std::string> choices;  // a combo field has some
};

struct ScriptMessage {
  std::string title, description;
  int result = 0;  // 1 once the operator confirmed with every field filled
  std::vector<ScriptMessageField> fields;
};

class ScriptRun {
 public:
  ScriptRun(const std::string& name, ScriptDevice& device, const ScriptLimits& limits);

  const std::string name;  // with its extension
  const bool database;     // a ".cfg" script
  const bool test_run;
  ScriptDevice& device;
  const ScriptLimits limits;

  std::vector<ScriptVariable> variables;
  ScriptRequest request;
  ScriptMessage message;
  ScriptOutcome outcome;
  int line = 0;          // the index of the line being run
  bool ended = false;    // EXIT_SCRIPT, or stopped
  bool stopped = false;  // a limit passed or the operator never answered

  // Starts the debug log of a test run ("http_script_debug.txt" in the server folder).
  void StartDebugLog();
  // A debug line (test runs only), CR LF on disk.
  void Debug(const std::string& text);
  // printf-style; formats nothing outside test runs.
  template <typename... Args>
  void DebugF(const char* format, Args... args) {
    if (test_run) Debug(FormatText(format, args...));
  }
  // "NAME: LINE_nn: reason" into HBserver.log and the debug log; the run goes on.
  void Fault(const std::string& reason);
  // As Fault, and the run ends here.
  void Stop(const std::string& reason);

  ScriptVariable* FindVariable(const std::string& name);
  // Variables, body and response together.
  size_t Bytes() const;
  int64_t RemainingMs() const;
  // Ends the run with its error line when the time or size limit has been passed.
  bool WithinLimits();

 private:
  int64_t deadline_ms_;
  std::ofstream debug_;
};

// "NAME: LINE_nn: reason".
std::string ScriptFaultText(const std::string& name, int line, const std::string& reason);

constexpr const char* kScriptDebugLog = "http_script_debug.txt";
