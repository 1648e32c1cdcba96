// The stage rules of the post parser, grouped by what they read. Each takes the slot (lock
// held by the caller), the posted text and the run context, appends log lines to `log`, and
// returns a continuation piece ending in kContinuationMarker, or "".
#pragma once

#include <string>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"

using StageRule = std::string (*)(Slot& slot, int index, const std::string& text,
                                  const RunContext& ctx, std::string& log);

// A status line ("ZPX_STATUS: ...") rather than a command's output.
bool IsStatusPost(const std::string& text);

// Identity: shell, vpd, dmidecode type 1, the OS environment (and its retry).
std::string ParseShell(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseVpd(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseSystem(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseOs(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseRetryOs(Slot&, int, const std::string&, const RunContext&, std::string&);

// Hardware: /proc/cpuinfo, dmidecode type 0 and 17, meminfo, mosys, udev flags, thermal zones.
std::string ParseCpu(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseBios(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseMemory(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseScreen(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseTemperature(Slot&, int, const std::string&, const RunContext&, std::string&);

// Storage: the MMC sysfs files, fdisk, smartctl and nvme outputs.
std::string ParseMmcBlock(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseFdisk(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseMmcField(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseSataIdentify(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseSataSmart(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseNvmeIdentify(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseNvmeSmart(Slot&, int, const std::string&, const RunContext&, std::string&);

// Battery: uevent files, single sysfs files, the drain readings, and the chassis evaluation.
std::string ParseBatteryUevent(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseBatteryIndividual(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseBatteryDrain(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string AnswerChassisEvaluation(Slot&, int, const std::string&, const RunContext&, std::string&);

// Diagnostics: the tool check, the routine list, routine results, sensors, memtester.
std::string AnswerDiagnosticSupport(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseSupportedRoutines(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseStorageRead(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseRoutineResult(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseBadBlocks(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseSensors(Slot&, int, const std::string&, const RunContext&, std::string&);
std::string ParseMemoryTest(Slot&, int, const std::string&, const RunContext&, std::string&);

// Battery health from the last full and design charges: "N/A" (0, not known) without a
// design charge above 0; above 100 percent it is reflected to 200 minus the value.
void UpdateBatteryHealth(DeviceRecord& record);
// The storage serial check: a serial shorter than 7 characters or holding "0123" or "1234"
// becomes "SN_<system serial>".
void CheckStorageSerial(DeviceRecord& record);
// Every diagnostic routine result set to `value`.
void SetAllRoutineResults(DeviceRecord& record, const std::string& value);
// The slot timer's minutes and seconds as "%02d:%02d", and the timer set back to 0.
std::string TakeElapsed(Slot& slot);
