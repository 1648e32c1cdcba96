// Command identifiers of the main menu that the core sets or checks.
#pragma once

enum MenuCommand {
  kMenuExit = 4000,
  kMenuLaunchOnStartup = 10022,
  kMenuServiceInstall = 10020,
  kMenuServiceUninstall = 10019,
  kMenuServiceStart = 10018,
  kMenuServiceStop = 10017,
  kMenuServiceLaunchOnStartup = 10016,
  kMenuPxeServer = 10628,
  kMenuChromebookServer = 10629,
  kMenuAppleServer = 10630,
};

// Checks the Operation Mode item of `mode` and clears the other two.
void SetOperationModeChecks(int mode);
