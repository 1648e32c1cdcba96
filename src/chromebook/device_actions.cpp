/*
 * Carries out the Chromebook panel's actions on one slot. The selected slot is a single index kept
 * under its own mutex, while each device's serial and storage serial are copied out of the shared
 * slot table under that table's lock before any file work. Device files sit in the run context's
 * log folder, named by the storage serial, except the sysinfo file, which is named by the serial.
 * Each action checks the index first and returns the refusal text, or "" once it has acted or
 * shown its own notice.
 */
#include "chromebook/device_actions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "chromebook/endpoint.h"
#include "chromebook/run_context.h"
#include "chromebook/system_label.h"
#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "reports/report_generation.h"

namespace {

// -1 means no slot is selected; only read or written with g_selection_mutex held.
std::mutex g_selection_mutex;
int g_selected = -1;

struct DeviceNames {
  std::string serial, storage_serial;
};

bool ValidIndex(int index) { return index >= 0 && index < kSlotCount; }

// The names are copied while the slot table is locked, so callers use them after the lock is
// released.
DeviceNames NamesOf(int index) {
  DeviceNames names;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    names.serial = slots[static_cast<size_t>(index)].record.serial_number;
    names.storage_serial = slots[static_cast<size_t>(index)].record.storage_serial;
  });
  return names;
}

std::string DeviceLogPath(const RunContext& ctx, const DeviceNames& names) {
  return ctx.log_folder + "\\" + SafeFileName(names.storage_serial) + ".log";
}

// The device log, or "" when it does not exist (yet).
std::string ExistingDeviceLog(int index) {
  const std::string path = DeviceLogPath(CurrentRunContext(), NamesOf(index));
  return fs::Exists(path) ? path : std::string();
}

// "" when deleted, else the system's reason.
std::string DeleteFile(const std::string& path) {
  // The path is resolved first, and errno is read straight after the failed remove.
  if (std::remove(fs::Resolve(path).c_str()) == 0) return {};
  return std::strerror(errno);
}

}  // namespace

int SelectedChromebookSlot() {
  std::lock_guard<std::mutex> lock(g_selection_mutex);
  return g_selected;
}

// An invalid index is logged and leaves the selection as it was; choosing the selected slot again
// clears it. The names are read after the selection lock is released, so the two locks are never
// held together.
void SelectChromebookSlot(int index) {
  if (!ValidIndex(index)) {
    WriteLog("** lookup loop selecting the following failed!\n   \n", 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_selection_mutex);
    if (g_selected == index) {
      g_selected = -1;
      WriteLog("** unselecting the item\n   ", 0);
      return;
    }
    g_selected = index;
  }
  DeviceNames names = NamesOf(index);
  WriteLogF(0, "** selected IDX %d (%s / %s) from list\n", index, names.serial.c_str(), names.storage_serial.c_str());
}

const char* const kDeviceLogNotFound =
    "No device log exists for this system. The device device log is created at the end of the process.  Please "
    "wait for this system to finish before using this option.";

std::string NoDeviceSelected(int index) {
  return ValidIndex(index) ? std::string() : "You must first select a device before trying to use this button";
}

std::string ViewDeviceLog(int index) {
  if (!ValidIndex(index)) return NoDeviceSelected(index);
  std::string path = ExistingDeviceLog(index);
  if (path.empty()) return kDeviceLogNotFound;
  OpenDocument(path);
  return {};
}

// When no report of the serial is found nothing opens, and the answer is still "".
std::string ViewNewestReport(int index) {
  if (!ValidIndex(index)) return NoDeviceSelected(index);
  std::string report = FindNewestReport(CurrentRunContext().report_folder, NamesOf(index).serial);
  if (!report.empty()) OpenDocument(report);
  return {};
}

std::string PrintDeviceLabel(int index) {
  if (!ValidIndex(index)) return NoDeviceSelected(index);
  std::string log = ExistingDeviceLog(index);
  if (log.empty()) return kDeviceLogNotFound;
  // A refused queue gets its own notice, and the action still answers "".
  if (!QueueChromebookSystemLabel(log, CurrentRunContext())) {
    GetConsole().Notify("Print Label", "The label queue is full or closed, so no label was printed.");
  }
  return {};
}

std::string DeleteDeviceLogs(int index) {
  if (!ValidIndex(index)) return NoDeviceSelected(index);
  const DeviceNames names = NamesOf(index);
  // Only an explicit Yes goes on; No is the default answer.
  Answer answer = GetConsole().Ask(
      "Chromebook Log Deletion",
      FormatText("This will clear out ALL device and system logs for the Chromebook with SN#: %s!\r\n\r\nYou will "
                 "need to re-run the Chromebook to re-generate logs and a new report.\r\n\r\nContinue?",
                 names.serial.c_str()),
      Buttons::kYesNo, Answer::kNo);
  if (answer != Answer::kYes) return {};
  const std::string folder = CurrentRunContext().log_folder;
  const std::string paths[] = {
      FormatText("%s\\%s.log", folder.c_str(), SafeFileName(names.storage_serial).c_str()),
      FormatText("%s\\%s.xml", folder.c_str(), SafeFileName(names.storage_serial).c_str()),
      FormatText("%s\\sysinfo_%s.xml", folder.c_str(), SafeFileName(names.serial).c_str()),
  };
  for (const std::string& path : paths) WriteLogF(1, "Delete %s\n", path.c_str());
  std::string result;
  int number = 1;
  // Each of the three deletions is tried whatever the earlier ones did, and the text numbers them
  // 1 to 3 with the result of each.
  for (const std::string& path : paths) {
    std::string failure = DeleteFile(path);
    result += failure.empty() ? FormatText("%d. %s\r\nDeletion successful!\r\n\r\n", number, path.c_str())
                              : FormatText("%d. %s\r\nDeletion failed! %s\r\n", number, path.c_str(), failure.c_str());
    ++number;
  }
  // The status is set after the attempts, whether or not they succeeded.
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    slots[static_cast<size_t>(index)].status = "DELETED - Ready to rerun";
  });
  const std::string text = FormatText("Log Deletion for Chromebook SN# %s\r\n\r\n%s", names.serial.c_str(), result.c_str());
  WriteLog(text + "\n", 0);
  GetConsole().Notify("Log Deletion", text);
  return {};
}

void StopChromebookSlot(int index) {
  if (!ValidIndex(index)) return;
  WriteLogF(0, "Stopping Slot %d\n", index);
  bool launch = false;
  // Checking and setting the phase under one lock means repeated stops of a slot launch the end of
  // run at most once; the phase becomes stopped in every case.
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    Slot& slot = slots[static_cast<size_t>(index)];
    launch = slot.phase < kPhaseStopped && !slot.end_of_run_started;
    slot.phase = kPhaseStopped;
  });
  if (launch) LaunchEndOfRun(index);
}

void OpenChromebookHelp() { OpenDocument("PDF\\zpx_chromebook_erasure.pdf"); }

// True only when a report was found and its deletion succeeded.
bool DeleteNewestReport(const std::string& folder, const std::string& serial) {
  std::string report = FindNewestReport(folder, serial);
  return !report.empty() && DeleteFile(report).empty();
}
