// The script language of ".api" (HTTP) and ".cfg" (database) scripts: the interpreter, its
// per-run state and limits, and the checks that name each faulty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct report_system_struct;

constexpr int kScriptTestRun = 9999;

// The device a run is for. `system` null: the device names give empty values (test runs).
struct ScriptDevice {
  int slot = kScriptTestRun;               // 0 to 59, or kScriptTestRun
  report_system_struct* system = nullptr;  // its user fields are read and set
  int stage = 0;
  std::string erp_xml;
  std::string erp_asset_id;
  // Test runs: told the index of each line before it runs (the editor selects it).
  std::function<void(int line)> on_line;
};

// Bounds of one run: past either, the run ends with an error line.
struct ScriptLimits {
  int64_t seconds = 120;               // a request in flight is cut at the limit
  size_t bytes = 16u * 1024u * 1024u;  // variables, body and response together
};

struct ScriptOutcome {
  bool completed = false;           // ran to its last line (or EXIT_SCRIPT)
  std::vector<std::string> errors;  // "NAME: LINE_nn: reason"
};

// Runs script `name` ("x" means "x.api"; found in the override folder's "scripts") for
// `device`. A test run (slot 9999) writes "http_script_debug.txt" in the server folder.
ScriptOutcome ParseScript(const std::string& name, ScriptDevice& device, const ScriptLimits& limits = {});

// The faults of a script file without running it, one "NAME: LINE_nn: reason" each.
std::vector<std::string> CheckScript(const std::string& path);

// The scripted POST of an HTTP_POST item that no fixed service takes: `item` names
// "scripts/request/<item>.json" of the override folder (a plain name only); the answer goes
// to "scripts/response/<item>.json". Returns a queue result.
int ScriptedHttpPost(const std::string& item);

// Fills the device's user fields, asking the operator for the prompts templates need.
// Returns the number of fields changed.
int Script_GetUserFields(ScriptDevice& device);
