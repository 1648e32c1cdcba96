/*
 * Registers with the shared Shell the actions for the menu commands handled here, lets each other
 * console section register its own, then greys the two upload items and gives the parts hook
 * select_panel a way to choose a panel by row. Commands that wait on the operator or on downloads
 * start detached threads, so Dispatch returns at once; the rest run on the caller's thread.
 */
#include "console/shell_commands.h"

#include <thread>
#include <vector>

#include "console/clientlink_section.h"
#include "console/listview_panel.h"
#include "console/monitor_panel.h"
#include "console/netboot_section.h"
#include "console/profile_windows.h"
#include "console/pxe_panel_model.h"
#include "console/shell.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/menu_ids.h"
#include "foundation/modes.h"
#include "foundation/parts.h"
#include "foundation/process_helpers.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "foundation/shutdown.h"
#include "foundation/version.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "updates/get_mervox.h"

namespace {

// The prompt windows run on threads of their own, so the console thread stays free.
void SetLocationData() {
  // Works on a copy of the settings taken when the thread starts; a cancelled prompt returns
  // before anything is changed or saved. 259 is each field's capacity, to which the web console
  // cuts the typed answer.
  std::thread([] {
    ServerSettings st = GetServerSettings();
    std::vector<PromptField> fields = {{"System Name", st.system_name, 259, {}},
                                       {"System Location 1", st.system_location1, 259, {}},
                                       {"System Location 2", st.system_location2, 259, {}}};
    if (!GetConsole().AskFields("Enter information about this system below.", "", fields)) return;
    UpdateServerSettings([&fields](ServerSettings& s) {
      s.system_name = fields[0].value;
      s.system_location1 = fields[1].value;
      s.system_location2 = fields[2].value;
    });
    SaveHBServerINI();
    GetParts().save_local_client_ini();
  }).detach();
}

void SetClientPromptValues() {
  std::thread([] {
    ServerSettings st = GetServerSettings();
    std::vector<PromptField> fields;
    // Labels run PROMPT1 to PROMPT4 for prompts[0] to prompts[3].
    for (int i = 0; i < 4; ++i) fields.push_back({FormatText("PROMPT%d", i + 1), st.prompts[i], 259, {}});
    if (!GetConsole().AskFields("Enter PROMPT values below", "", fields)) return;
    UpdateServerSettings([&fields](ServerSettings& s) {
      for (int i = 0; i < 4; ++i) s.prompts[i] = fields[static_cast<size_t>(i)].value;
    });
    SaveHBServerINI();
    GetParts().save_local_client_ini();
  }).detach();
}

void ShowVersion() {
  GetConsole().Notify("Version", FormatText("ZPX Erasure Server\r\nHBserver Version %d.%d.%d%s\r\nBuild Date %d/%d/%d",
                                            kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix,
                                            kBuildMonth, kBuildDay, kBuildYear));
}

// The maker's support, knowledge-base and feature-request pages, on the site's
// SUPPORT_PAGES host.
void OpenSupportPage(const char* title, const char* page) {
  std::string host = GetHosts().support_pages;
  if (host.empty()) {
    GetConsole().Notify(title, "The support pages are not configured in config/hosts.ini (SUPPORT_PAGES).");
    return;
  }
  OpenDocument("https://" + host + "/" + page);
}

}  // namespace

void RegisterShellCommands() {
  Shell& shell = GetShell();
  shell.Register(kMenuExit, [] { ShutdownServer(true); });
  shell.Register(kMenuPxeServer, [] { SwitchServerMode(kModePxe); });
  shell.Register(kMenuChromebookServer, [] { SwitchServerMode(kModeChromebook); });
  shell.Register(kMenuAppleServer, [] { SwitchServerMode(kModeApple); });
  shell.Register(kMenuLaunchOnStartup, [] { ToggleLaunchOnStartup(); });
  // The Service items only mirror the unit's state.
  for (int item : {kMenuServiceInstall, kMenuServiceUninstall, kMenuServiceStart, kMenuServiceStop,
                   kMenuServiceLaunchOnStartup}) {
    // An empty action still makes these ids available to the shell, so the menu shows them as
    // runnable and Dispatch reports them handled.
    shell.Register(item, [] {});
  }
  shell.Register(10027, ShowVersion);
  shell.Register(4002, SetLocationData);
  shell.Register(4003, SetClientPromptValues);
  shell.Register(4011, [] { OpenDocument("DU_Rododi.pdf"); });
  // Start-up deletes "Notice.txt" and keeps the download server's notice up to date under
  // its own name: that is the notice to open, when there is one.
  shell.Register(10487, [] {
    OpenDocument(fs::IsNonEmptyFile(fs::Resolve("Notice_HBSERVER.txt")) ? "Notice_HBSERVER.txt" : "Notice.txt");
  });
  shell.Register(10488, [] { OpenDocument("Changes_HBServer.txt"); });
  shell.Register(4013, [] { OpenDocument("HBserver.log"); });
  shell.Register(10396, [] { OpenSupportPage("Support Request", "support"); });
  shell.Register(10397, [] { OpenSupportPage("Knowledge Base", "knowledge-base"); });
  shell.Register(10398, [] { OpenSupportPage("Feature Request", "feature-request"); });
  // The downloads take minutes; the console thread must stay free meanwhile.
  for (int item : {kMenuGetMervoxBeta, kMenuGetMervoxPrevious1, kMenuGetMervoxPrevious2}) {
    // item is captured by value in both lambdas, so each thread gets the id it was registered for
    // after the loop variable moves on.
    shell.Register(item, [item] { std::thread([item] { GetMervox(item); }).detach(); });
  }

  RegisterPxePanelModel();
  RegisterSecureFilterWindow();
  RegisterGradingWindow();
  RegisterConditionWindow();
  RegisterUserFieldsWindow();
  RegisterClientLinkSection();
  RegisterNetbootSection();
  RegisterListViewPanel();
  RegisterMonitorPanel();

  Console& console = GetConsole();
  // 4008 and 4009 are the two Upload items of Configure/Other; they start greyed.
  console.SetMenuGrey(4008, true);
  console.SetMenuGrey(4009, true);
  // row indexes PanelRows() with no bounds check, so callers must pass 0 to 6; the row's up button
  // then goes through SelectPanel like a button press.
  GetParts().select_panel = [](int row) { GetShell().SelectPanel(PanelRows()[static_cast<size_t>(row)].up_button); };
}
