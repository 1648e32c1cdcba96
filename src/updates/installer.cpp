/*
 * Starts the installer configured in hosts.ini as a separate process, passing "-relaunch" and this
 * server's binary. Success means only that the process started.
 */
#include "updates/installer.h"

#include <string>
#include <vector>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/process.h"

bool RunInstaller() {
  const std::string configured = GetHosts().installer;
  if (configured.empty()) {
    WriteLog("No INSTALLER in config/hosts.ini: program updates can not be installed\n", 0);
    return false;
  }
  // A bare name without '/' or '\' is passed as it stands. Anything with a separator is resolved
  // as a path first.
  const std::string installer = configured.find_first_of("/\\") == std::string::npos ? configured : fs::Resolve(configured);
  const std::vector<std::string> argv = {installer, "-relaunch", SelfExecutable()};
  WriteLog("Launching Setup to install program updates\n", 0);
  WriteLogF(0, "%s %s %s\n", argv[0].c_str(), argv[1].c_str(), argv[2].c_str());
  SpawnResult started = RunProcess(argv, -1, {}, false);
  if (!started.started) {
    WriteLogF(0, "Can not start the installer %s (error %d)\n", installer.c_str(), started.error);
    return false;
  }
  return true;
}
