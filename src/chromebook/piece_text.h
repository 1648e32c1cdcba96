// The line forms every piece of a run is written in, the quoting that keeps device texts inert
// in a device's shell, and the pieces only the state machine hands out.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"

// `pattern` with each "%s" or "%d", in order, replaced by the next of `values`.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);
// `pattern` with every "%s" replaced by the server address.
std::string Served(std::string_view pattern, const RunContext& ctx);
// "echo \"ZPX_STATUS: <stage>\" | curl -s <server> -d@-\n", and the form ending in "| bash".
std::string StatusLine(std::string_view stage, const RunContext& ctx);
std::string PipedStatusLine(std::string_view stage, const RunContext& ctx);

// `text` for the inside of a double-quoted shell word: \ " $ and ` escaped, line breaks cut.
std::string DoubleQuoteEscaped(std::string_view text);
// `text` as one shell word: kept when the shell reads nothing special in it, else single-quoted.
std::string ShellWord(std::string_view text);

// Where the battery's files are read: the uevent file once it was read whole, else the
// power-supply folder of the battery location.
bool BatteryUsesUevent(const DeviceRecord& record);
std::string BatteryFolder(const DeviceRecord& record);
// Posts the battery value `name`: the whole uevent file, or the single file with its
// "Individual" announcement; `folder_line_end` ends the single file's line.
std::string BatteryReadLines(const DeviceRecord& record, std::string_view name,
                             std::string_view folder_line_end, const RunContext& ctx);

// A post that answers the enrollment check: it names the enrollment state, or it is any other
// output (an empty one too) while the check runs, which must not leave the run stalled.
bool IsEnrollmentAnswer(const Slot& slot, const std::string& text);
// Records the answer; true when the device counts as enrolled. A device that is not enrolled
// has implausible battery readings turned into a missing battery.
bool RecordEnrollment(Slot& slot, const std::string& text, const RunContext& ctx);

// The pieces of the run in their order.
std::string DataCollectionPiece(const RunContext& ctx);
std::string BatteryFinishPiece(const Slot& slot, const RunContext& ctx);
std::string EnrollmentPiece(const Slot& slot, const RunContext& ctx);
// Built once the device is known not to be enrolled; logs the browser-tab step.
std::string DiagnosticsPiece(Slot& slot, int index, const RunContext& ctx, std::string& log);
// One round of the wait for the power cable, or the go-ahead once it is out.
std::string PowerCableWaitPiece(Slot& slot, const std::string& posted_status, const RunContext& ctx);
// The answer to "Process Complete" (reboot false) or "Rebooting" (reboot true).
std::string CompletionAnswer(Slot& slot, const std::string& posted_status, bool reboot,
                             const RunContext& ctx);
