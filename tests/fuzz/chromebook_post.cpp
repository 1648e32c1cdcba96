// What a device posts, under any stage of its run, and what the test web server answers: any
// bytes must be read within bounds, and the manual-test address built from what they filled
// in must stay inert inside the double quotes of the device's shell.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chromebook/post_parser.h"
#include "chromebook/scripts.h"

namespace {

const char* const kStages[] = {
    "Collecting Data (Shell)", "Collecting Data (VPD)", "Collecting Data (System)", "Collecting Data (OS)",
    "Collecting Data (CPU)", "Collecting Data (BIOS)", "Collecting Data (Memory)",
    "Collecting Data (Screen/Touchscreen)", "Collecting Data (Temperature)", "Collecting Data (mmc:MFG)",
    "Collecting Data (mmc:SN)", "Collecting Data (mmc:Capacity)", "Collecting Device Data (SATA:Identify)",
    "Collecting Data (SATA:SMART)", "Collecting Data (NVMe:Identify)", "Collecting Data (NVMe:SMART)",
    "Collecting Data (fdisk)", "Testing Support (Crosh Diagnostics)", "Getting Supported Tests (Crosh Diagnostics)",
    "Chassis Evaluation (Battery)", "Collecting Data (battery:uevent)", "Collecting Data (battery:individual)",
    "Finalizing Battery Data", "Checking Enrollment Status", "Testing (Battery)", "Testing (CPU/Stress)",
    "Testing (CPU/URandom)", "Testing (Sensors)", "Testing (Memory)", "Testing (Storage/Bad Blocks)",
    "Waiting for Power Disconnect", "Updating OS", "Passed!"};

bool InertInQuotes(const std::string& url) {
  for (char c : url) {
    if (c == '"' || c == '$' || c == '`' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RunContext ctx;
  ctx.server_address = "10.1.1.100";
  ctx.settings.diagnostics = ctx.settings.test_cpu = ctx.settings.test_battery = 1;
  ctx.settings.test_component = ctx.settings.test_keyboard = 1;
  ctx.settings.battery_prompt = data[0] & 1;
  int64_t now = 0;
  ctx.tick = [&now] { return now += 1000; };
  Slot slot;
  slot.in_use = 1;
  slot.manual_tests = "Incomplete";
  slot.shell = (data[0] & 2) ? "bash" : "normal";
  // Posts are separated by 0x01; the byte before each picks the stage it arrives in.
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\x01', start);
    if (end == std::string::npos) end = input.size();
    std::string post = input.substr(start, end - start);
    if (!post.empty()) {
      slot.status = kStages[static_cast<unsigned char>(post[0]) % (sizeof(kStages) / sizeof(kStages[0]))];
      post.erase(0, 1);
    }
    HandlePost(slot, 7, post, ctx);
    std::string log;
    ParseChromebookTestData(slot, 7, post, ctx, log);
    start = end + 1;
  }
  if (!InertInQuotes(ManualTestUrl(slot, ctx))) __builtin_trap();
  return 0;
}
