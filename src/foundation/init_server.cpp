/*
 * Runs server start-up once, in a fixed order, and ends by setting the process state's started
 * flag, which health reporting reads. Logging is held first and released once the old log is
 * rotated. The settings file is loaded before the override folder is prepared, and network-boot
 * settings are loaded before the panels are created. Background threads start after the panels
 * exist. Most of the work goes to the Parts object, and each helper here logs its own step.
 */
#include <sys/stat.h>

#include <cstdio>
#include <thread>

#include "foundation/log.h"
#include "foundation/menu_ids.h"
#include "foundation/modes.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "foundation/startup.h"
#include "foundation/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr const char* kMarkerFile = "HBPXEwin.hb";

// Only a regular file counts, so a directory of that name reads as absent; the path is resolved
// through fs first.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(fs::Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadVersionText() {
  std::string bytes;
  if (!fs::ReadFile("config\\Version.txt", bytes)) return {};
  // Kept to 63 bytes and cut at the first NUL byte.
  if (bytes.size() > 63) bytes.resize(63);
  auto nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return bytes;
}

// After the copy message, the text held since HoldLog is written, so the new log keeps the
// earliest start-up lines.
void RotateAndStartLog() {
  GetConsole().SetStatus("Copying previous log file");
  std::string copied = RotateLog(DateNow());
  std::string held = ReleaseLog();
  if (copied.empty()) {
    WriteLog("No previous log file to copy\n\n", 1);
  } else {
    WriteLog("Copied previous log file to: " + copied + "\n\n", 1);
  }
  WriteLog(held, 0);
  WriteLog("\n---------------------------------------------------\n", 0);
  WriteLogF(0, "HB server version = %d.%d.%d%s\n", kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix);
  WriteLog("---------------------------------------------------\n\n", 0);
}

void PrepareOverrideFolder() {
  ProcessState& st = State();
  // An empty folder skips all override set-up, including the marker thread.
  st.override_folder = FindOverrideFolder(st.server_folder);
  if (st.override_folder.empty()) return;
  WriteLog("client_override_dir =  " + st.override_folder + "\n\n", 0);
  fs::CreateDirectories(st.override_folder + "\\updates\\x64");
  fs::CreateDirectories(st.override_folder + "\\updates\\x86");
  ::remove(fs::Resolve(st.override_folder + "\\__PANOREL__").c_str());
  ::remove(fs::Resolve(st.override_folder + "\\__LISTVIEW__").c_str());
  GetParts().start_monitor_marker_thread();
}

void CheckClientUpdate() {
  // This check runs only in PXE mode with an override folder, and the warning also appears as a
  // console notice.
  if (Product().active_server.load() != kModePxe || State().override_folder.empty()) return;
  std::string warning = ClientUpdateWarning(State().override_folder);
  if (warning.empty()) return;
  WriteLog(warning + "\n", 1);
  GetConsole().Notify("Update REQUIRED", warning);
}

void CheckMarkerFile() {
  // A missing marker triggers network-boot setup. PublishToOverrideFolder writes the marker later,
  // so later start-ups skip this setup while the file stays.
  if (!FileExists(kMarkerFile)) {
    WriteLog("HBPXEwin.hb not found... configuring override!\n", 0);
    GetParts().network_boot_setup();
  } else {
    WriteLog("HBPXEwin.hb already found... PXE Override has been configured!\n", 0);
  }
}

// The client-link panel's own start: log level, network layer, sessions, ERP, DHCP.
void StartClientLinkPanel() {
  Parts& parts = GetParts();
  WriteLog("Initializing Talksock\n", 0);
  parts.talksock_testbind_port();
  parts.start_client_list_refresher();
  Sleep(500);
  WriteLog("Launch SocketMaster and SocketHandler threads\n", 1);
  parts.start_socket_master();
  parts.start_wait_for_testing();
  ShowServiceMenuState();
  parts.load_erp_settings();
  // DHCP starts on its own only in PXE mode, and only when its autostart setting asks for it.
  if (Product().active_server.load() == kModePxe && parts.dhcp_autostart()) parts.dhcp_start();
}

void CreatePanels() {
  Parts& parts = GetParts();
  parts.create_panel("server");
  // The client-link panel starts its services right after the server panel, before the other
  // panels are created.
  StartClientLinkPanel();
  const char* const kPanels[][2] = {
      {"## PXE window\n", "PXE Configuration"},       {"## Imaging window\n", "Imaging Configuration"},
      {"## Database window\n", "Database Configuration"}, {"## Chromebook window\n", "Chromebook Configuration"},
      {"## Reporting window\n", "Reporting Configuration"}, {"## buttons window\n", "buttons"},
  };
  for (const auto& panel : kPanels) {
    WriteLog(panel[0], 1);
    parts.create_panel(panel[1]);
  }
  SetMainTitle();
}

void PublishToOverrideFolder() {
  const std::string& dir = State().override_folder;
  if (dir.empty()) return;
  std::string bytes;
  std::string target = dir + "\\config\\Version.txt";
  if (fs::ReadFile("config\\Version.txt", bytes)) {
    fs::CreateDirectories(dir + "\\config");
    if (!fs::SaveFile(target, bytes)) {
      WriteLogF(0, "Error %d:\nCopy of %s\nto %s\ndid not work properly.\n", errno, "config\\Version.txt",
                target.c_str());
    }
  }
  // Writes the marker that CheckMarkerFile looks for on later start-ups.
  if (!FileExists(kMarkerFile)) fs::SaveText(kMarkerFile, "HB server configured");
}

}  // namespace

void InitServer(const std::vector<std::string>& arguments) {
  ProcessState& st = State();
  Parts& parts = GetParts();

  // Held until RotateAndStartLog, so lines written before rotation are kept.
  HoldLog();
  CheckOtherInstances();
  parts.create_monitor_objects();
  RotateAndStartLog();
  LoadHBServerINI();
  PurgeLogCopies(DateNow());
  parts.clear_monitor_layouts();
  PrepareOverrideFolder();
  fs::CreateDirectories("Temp");
  st.version_text = ReadVersionText();
  CheckClientUpdate();
  CheckMarkerFile();
  // Only -minimaltitle is recognised; other arguments are ignored.
  for (const std::string& a : arguments) {
    if (a == "-minimaltitle") st.minimal_title = true;
  }
  parts.load_network_boot_settings();
  CreatePanels();
  PublishToOverrideFolder();
  WriteLog("## tooltips\n", 1);

  // talksock_testbind_port is called a second time here, after all the panels exist.
  parts.talksock_testbind_port();
  parts.start_broadcast_listeners();
  Sleep(500);

  // Selects the first panel from a detached thread after 150 ms, so InitServer does not wait for
  // it.
  std::thread([] {
    Sleep(150);
    GetParts().select_panel(0);
  }).detach();
  // Detached, so InitServer returns without waiting for the driver database to load.
  std::thread([] { GetParts().load_driver_database(); }).detach();

  parts.fill_driver_lists();
  GetConsole().SetMenuGrey(kMenuAppleServer, true);
  parts.start_label_thread();
  parts.start_deferred_processor();
  parts.start_monitor_drawing_thread();
  parts.load_operators();

  WriteLog("## TestForInternetConnection\n", 1);
  // The notice file and the updates window are checked only when an internet connection is found.
  if (parts.test_internet_connection()) {
    WriteLog("## CheckNoticeFile\n", 0);
    if (parts.check_notice_file()) {
      WriteLog("## ROZ_UPDATECreateWnd\n", 0);
      parts.open_updates_window();
      parts.start_notice_thread();
    }
  }
  WriteLog("## done initialization\n", 1);
  // Set last; until then ServicesNotRunning reports "start-up".
  State().started = true;
}
