/*
 * Switches the server between PXE, Chromebook and Apple operation and builds the window titles
 * from the active mode and version. A mode change is asked for first, then refused while devices
 * are still in progress; otherwise it updates the menu checks, stops or starts the device endpoint
 * and DHCP, and stores the mode both in memory and in the settings. The launch-on-startup toggle
 * and the Service submenu mirror the hbserver.service unit through systemctl.
 */
#include "foundation/modes.h"

#include <cstdio>

#include "foundation/log.h"
#include "foundation/menu_ids.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "foundation/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/state.h"

namespace {

// Any value other than Chromebook or Apple is named PXE.
const char* ModeWord(int mode) {
  switch (mode) {
    case kModeChromebook: return "Chromebook";
    case kModeApple: return "Apple";
    default: return "PXE";
  }
}

const char* ModeMenuName(int mode) {
  switch (mode) {
    case kModeChromebook: return "Chromebook Server";
    case kModeApple: return "Apple Server";
    default: return "PXE Server";
  }
}

const char* ModeQuestionTail(int mode) {
  switch (mode) {
    case kModeChromebook:
      return "In this mode you will no longer be able to process Laptops, Desktops, Servers or Apple "
             "systems.\r\n\r\nPress OK switch modes.";
    case kModeApple:
      return "In this mode you will no longer be able to process Laptops, Desktops, Servers or ChromeOS "
             "systems.\r\n\r\nPress OK switch modes.";
    default:
      return "In this mode you will no longer be able to process ChromeOS or Apple systems.\r\n\r\nPress OK "
             "to switch modes";
  }
}

// The refusal names the family still in progress, which is the current device mode's.
const char* InProgressText(int current_mode) {
  return current_mode == kModeApple ? "There are still Apple Systems being processed by the server "
                                    : "There are still ChromeOS Systems being processed by the server ";
}

// Stop and release are separate steps with a Sleep(1000) after each.
void StopEndpoint() {
  Parts& parts = GetParts();
  parts.stop_endpoint();
  Sleep(1000);
  parts.release_endpoint();
  Sleep(1000);
}

// Both the in-memory mode and the stored settings change, so the titles and the saved file agree.
void SetMode(int mode) {
  Product().active_server.store(mode);
  UpdateServerSettings([mode](ServerSettings& st) { st.active_server = mode; });
}

std::string VersionNumber() {
  return FormatText("%d.%d.%d%s", kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix);
}

}  // namespace

void SetOperationModeChecks(int mode) {
  Console& console = GetConsole();
  console.SetMenuCheck(kMenuPxeServer, mode == kModePxe);
  console.SetMenuCheck(kMenuChromebookServer, mode == kModeChromebook);
  console.SetMenuCheck(kMenuAppleServer, mode == kModeApple);
}

// With minimal_title only the major version shows, for example major 5 in Apple mode gives "ZPX
// Erasure Server v5  (Apple)"; version_text follows after eight blanks.
std::string MainTitleText() {
  const ProcessState& st = State();
  const char* word = ModeWord(Product().active_server.load());
  std::string title =
      st.minimal_title
          ? FormatText("ZPX Erasure Server v%d  (%s)", kVersionMajor, word)
          : FormatText("ZPX Erasure Server v%d.%d.%d%s  (%s Mode)", kVersionMajor, kVersionMinor,
                       kVersionBuild, kVersionSuffix, word);
  if (!st.version_text.empty()) title += FormatText("        (%s)", st.version_text.c_str());
  return title;
}

std::string StatusTitleText() {
  const ProcessState& st = State();
  std::string version = "v" + VersionNumber();
  // Cuts at the first dot, so "v5.2.1" becomes "v5".
  if (st.minimal_title) version = version.substr(0, version.find('.'));
  std::string version_text = st.version_text.empty() ? std::string() : FormatText("   (%s)  ", st.version_text.c_str());
  std::string mode = std::string(ModeWord(Product().active_server.load())) + " mode";
  // The mode word is padded to 16 columns.
  return FormatText("%s  %s %s ->  %-16s", "HBserver", version.c_str(), version_text.c_str(), mode.c_str());
}

void SetMainTitle() { GetConsole().SetTitle(MainTitleText()); }

void SetStatusTitle() { GetConsole().SetTitle(StatusTitleText()); }

void SwitchServerMode(int mode) {
  // Values outside PXE to Apple are ignored without a message.
  if (mode < kModePxe || mode > kModeApple) return;
  Parts& parts = GetParts();
  const int current = Product().active_server.load();
  const bool device_mode = mode != kModePxe;
  // Nothing happens only when the mode already matches and the endpoint state fits it: running for
  // a device mode, stopped for PXE. Choosing PXE while in PXE with the endpoint running still goes
  // on.
  if (mode == current && parts.endpoint_running() == device_mode) return;

  std::string title = FormatText("Server Mode change -> %s", ModeMenuName(mode));
  std::string text = FormatText("This puts HBServer into %s mode. ", ModeMenuName(mode)) + ModeQuestionTail(mode);
  // Any answer but OK leaves everything unchanged.
  if (GetConsole().Ask(title, text, Buttons::kOkCancel, Answer::kCancel) != Answer::kOk) return;

  if (device_mode) {
    // Leaving PXE turns DHCP off before the in-progress check, so this stays done even when the
    // switch is refused.
    if (current == kModePxe) {
      parts.dhcp_set_autostart_and_running(false);
      parts.save_network_boot_settings();
    }
    if (parts.devices_in_progress() == 0) {
      SetOperationModeChecks(mode);
      // The endpoint is stopped only when moving between the two device modes; coming from PXE it
      // is simply started.
      if (parts.endpoint_running() && current != kModePxe && current != mode) StopEndpoint();
      SetMode(mode);
      parts.start_endpoint(mode);
    } else {
      GetConsole().Notify("Unable to Switch Modes", InProgressText(current));
    }
  } else if (parts.devices_in_progress() > 0) {
    GetConsole().Notify("Unable to Switch Modes", InProgressText(current));
  } else {
    SetOperationModeChecks(kModePxe);
    if (parts.endpoint_running()) StopEndpoint();
    SetMode(kModePxe);
    parts.dhcp_set_autostart_and_running(true);
    parts.save_network_boot_settings();
    parts.dhcp_start();
  }
  // Reached on every path past the question, including refused switches, so the title and the INI
  // file are rewritten then too.
  SetMainTitle();
  SaveHBServerINI();
}

void ToggleLaunchOnStartup() {
  int on = 0;
  // The flip happens inside the settings update, and the new value is captured in `on` for the
  // menu and systemctl.
  UpdateServerSettings([&on](ServerSettings& st) {
    st.launch_on_startup = st.launch_on_startup ? 0 : 1;
    on = st.launch_on_startup;
  });
  GetConsole().SetMenuCheck(kMenuLaunchOnStartup, on != 0);
  SpawnResult r = RunProcess({"systemctl", on ? "enable" : "disable", "hbserver.service"}, 30000);
  // On failure only a log line is written; the setting and the menu check stay flipped.
  if (!r.started || r.exit_code != 0) {
    WriteLogF(1, "Launch on startup: could not %s hbserver.service\n", on ? "enable" : "disable");
  }
}

void ShowServiceMenuState() {
  Console& console = GetConsole();
  // systemctl output goes to this file under the server folder; it is read only after a zero exit
  // and removed in either case.
  std::string output = "Temp/service_state.txt";
  SpawnResult r = RunProcess({"systemctl", "show", "-p", "LoadState", "-p", "ActiveState", "-p",
                              "UnitFileState", "hbserver.service"},
                             10000, fs::Resolve(output));
  std::string text;
  if (r.started && r.exit_code == 0) fs::ReadText(output, text);
  ::remove(fs::Resolve(output).c_str());

  bool known = text.find("LoadState=loaded") != std::string::npos;
  bool running = text.find("ActiveState=active") != std::string::npos;
  bool automatic = text.find("UnitFileState=enabled") != std::string::npos;
  console.SetMenuGrey(kMenuServiceInstall, false);
  // Uninstall is enabled only for a loaded and active unit; Start and Stop are always grey and
  // Install always enabled.
  console.SetMenuGrey(kMenuServiceUninstall, !known || !running);
  console.SetMenuGrey(kMenuServiceStart, true);
  console.SetMenuGrey(kMenuServiceStop, true);
  console.SetMenuGrey(kMenuServiceLaunchOnStartup, !known);
  console.SetMenuCheck(kMenuServiceLaunchOnStartup, known && automatic);
}
