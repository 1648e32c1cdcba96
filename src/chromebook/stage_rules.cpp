// ParsePost: the rules that run before every post, then the first stage rule whose stage text
// occurs in the slot's status.
#include "chromebook/parse_rules.h"
#include "chromebook/parse_text.h"
#include "chromebook/post_parser.h"

namespace {

// One stage rule: the text searched for in the slot's status, the parser the post goes to (null
// means the stage takes no parsing), and whether status posts reach that parser.
struct Rule {
  const char* stage;
  StageRule parse;
  bool reads_status_posts;  // most rules read only command output
};

// Order matters: ParsePost takes the first rule whose text occurs in the status, so a status
// holding two stage texts goes to the earlier rule. Two stages share ParseBatteryUevent, and many
// routine stages share ParseRoutineResult.
const Rule kRules[] = {
    {"(mmcblk0)", ParseMmcBlock, true},
    {"(mmcblk1)", ParseMmcBlock, true},
    {"(mmcblk2)", ParseMmcBlock, true},
    {"(Storage/Read)", ParseStorageRead, true},
    {"Beginning Diagnostics", nullptr, false},
    {"(Shell)", ParseShell, false},
    {"(VPD)", ParseVpd, false},
    {"(System)", ParseSystem, false},
    {"(RETRY OS)", ParseRetryOs, false},
    {"(OS)", ParseOs, false},
    {"(CPU)", ParseCpu, false},
    {"(BIOS)", ParseBios, false},
    {"Collecting Data (Memory)", ParseMemory, false},
    {"(Screen/Touchscreen)", ParseScreen, false},
    {"(Temperature)", ParseTemperature, false},
    {"Collecting Data (battery:uevent)", ParseBatteryUevent, false},
    {"Waiting for Power Disconnect", ParseBatteryUevent, false},
    {"Collecting Data (battery:individual)", ParseBatteryIndividual, false},
    {"Getting Supported Tests (Crosh Diagnostics)", ParseSupportedRoutines, false},
    {"Testing Support (Crosh Diagnostics)", AnswerDiagnosticSupport, false},
    {"Chassis Evaluation (Battery)", AnswerChassisEvaluation, false},
    {"(fdisk)", ParseFdisk, false},
    {"(mmc:", ParseMmcField, false},
    {"(SATA:Identify)", ParseSataIdentify, false},
    {"(SATA:SMART)", ParseSataSmart, false},
    {"(NVMe:Identify)", ParseNvmeIdentify, false},
    {"(NVMe:SMART)", ParseNvmeSmart, false},
    {"(Storage/SelfTest)", ParseRoutineResult, false},
    {"(Storage/Wear)", ParseRoutineResult, false},
    {"(Storage/SMART)", ParseRoutineResult, false},
    {"(CPU/Stress)", ParseRoutineResult, false},
    {"(CPU/Cache)", ParseRoutineResult, false},
    {"(CPU/Prime)", ParseRoutineResult, false},
    {"(CPU/Float)", ParseRoutineResult, false},
    {"(CPU/URandom)", ParseRoutineResult, false},
    {"(Bluetooth)", ParseRoutineResult, false},
    {"(Storage/Bad Blocks)", ParseBadBlocks, false},
    {"Testing (Sensors)", ParseSensors, false},
    {"Testing (Memory)", ParseMemoryTest, false},
    {"Testing (Battery)", ParseBatteryDrain, false},
};

// Any output while the OS update runs means update_engine_client has returned.
void CloseOsUpdate(Slot& slot) {
  // Under 4 elapsed minutes counts as no update needed: 2 minutes gives "No Update Needed", 7
  // gives "Update Successful". The duration comes from TakeElapsed on the slot.
  DeviceRecord& r = slot.record;
  r.os_update_result = slot.elapsed_minutes < 4 ? "No Update Needed" : "Update Successful";
  r.os_update_duration = TakeElapsed(slot);
}

}  // namespace

bool IsStatusPost(const std::string& text) { return Has(text, "ZPX_STATUS"); }

std::string ParsePost(Slot& slot, int index, const std::string& text, const RunContext& ctx,
                      std::string& log) {
  bool status_post = IsStatusPost(text);
  // Only command output closes the update, so status posts sent while the update runs leave it
  // open. This runs before the rule lookup.
  if (!status_post && Has(slot.status, "Updating OS")) CloseOsUpdate(slot);
  // After "Passed!", a status post replaces the status with the text after the first colon
  // following ZPX_STATUS, passed through CleanValue with 128. "ZPX_STATUS: Testing (Memory)" gives
  // a status for that stage, and the rule lookup below then sees the new stage.
  if (status_post && slot.status == "Passed!") {
    size_t colon = text.find(':', text.find("ZPX_STATUS"));
    if (colon != std::string::npos) slot.status = CleanValue(text.substr(colon + 1), 128);
  }
  // The first matching rule decides even when it returns nothing, and later rules are never tried.
  // A status post stops here unless the rule reads status posts, and "Beginning Diagnostics" gives
  // every post an empty answer.
  for (const Rule& rule : kRules) {
    if (!Has(slot.status, rule.stage)) continue;
    if (rule.parse == nullptr || (status_post && !rule.reads_status_posts)) return std::string();
    return rule.parse(slot, index, text, ctx, log);
  }
  // When no stage matches, the answer is empty and the slot keeps only the changes made above.
  return std::string();
}
