// Scripts are written by operators and arrive with client profiles: any text must run, or
// be refused line by line, within the run's limits and without a crash. Requests go to an
// echo in the process, so no network is touched; prompt windows are cancelled at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "erp/script_engine.h"
#include "erp/script_file.h"
#include "erp/script_send.h"
#include "platform/fs.h"
#include "reports/report_records.h"

namespace {

int Echo(const std::string& method, const std::string&, const std::string&, const std::string&, const std::string& url,
         const std::string& body, std::string& response, const HttpRequestLimits& limits) {
  response = method == "GET" ? url : body;
  if (response.size() > limits.max_response) response.resize(limits.max_response);
  return 0;
}

bool Prepare() {
  SetScriptTransport(Echo);
  fs::CreateDirectories("scripts");
  return true;
}

// The input's first byte picks the form: the raw file text, or lines the editor writes.
std::string FileText(const std::string& input) {
  if (!input.empty() && input[0] == '#') return input.substr(1);
  ScriptFile file;
  size_t at = 0;
  while (at <= input.size() && file.lines.size() < 200) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    file.lines.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  if (!input.empty() && input[0] == 'D') file.type = "SQL";
  return FormatScriptFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Prepare();
  static unsigned runs = 0;
  (void)ready;
  // The log of each run would fill the disk over a long session.
  if (++runs % 512 == 0) std::remove("HBserver.log");
  std::string input(reinterpret_cast<const char*>(data), size);
  fs::SaveFile("scripts/fuzz.api", FileText(input));

  report_system_struct sys;
  sys.manufacturer = "Google";
  sys.serial_number = "SN1";
  sys.user_fields = {{"Job", "", 16}, {"<PROMPT1:Job>", "", 16}, {"<SYSSN>", "", 16}};
  report_device_struct drive;
  drive.serial = "D1";
  sys.devices.push_back(&drive);
  ScriptDevice device;
  device.slot = 0;
  device.system = &sys;
  ScriptLimits limits;
  limits.seconds = 2;
  limits.bytes = 256 * 1024;
  ParseScript("fuzz", device, limits);
  CheckScript("scripts/fuzz.api");
  return 0;
}
