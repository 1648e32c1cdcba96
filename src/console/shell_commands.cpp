#include "console/shell_commands.h"

#include "console/shell.h"
#include "foundation/log.h"
#include "foundation/menu_ids.h"
#include "foundation/modes.h"
#include "foundation/parts.h"
#include "foundation/shutdown.h"
#include "foundation/version.h"
#include "platform/console.h"
#include "platform/state.h"

namespace {

void ShowVersion() {
  GetConsole().Notify("Version", FormatText("ZPX Erasure Server\r\nHBserver Version %d.%d.%d%s\r\nBuild Date %d/%d/%d",
                                            kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix,
                                            kBuildMonth, kBuildDay, kBuildYear));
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
    shell.Register(item, [] {});
  }
  shell.Register(10027, ShowVersion);
  shell.Register(4011, [] { GetConsole().OpenDocument("DU_Rododi.pdf"); });
  shell.Register(10487, [] { GetConsole().OpenDocument("Notice.txt"); });
  shell.Register(10488, [] { GetConsole().OpenDocument("Changes_HBServer.txt"); });
  shell.Register(4013, [] { GetConsole().OpenDocument("HBserver.log"); });

  Console& console = GetConsole();
  console.SetMenuGrey(4008, true);
  console.SetMenuGrey(4009, true);
  GetParts().select_panel = [](int row) { GetShell().SelectPanel(PanelRows()[static_cast<size_t>(row)].up_button); };
}
