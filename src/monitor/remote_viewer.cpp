/*
 * Splits the configured VNC_VIEWER line into a program and its options, appends the caller's
 * arguments and starts it without waiting; returns "" on success or a message for the operator.
 */
#include "monitor/remote_viewer.h"

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/process.h"

std::string StartRemoteViewer(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = SplitCommandLine(GetHosts().vnc_viewer);
  if (argv.empty()) {
    WriteLog("Remote view: VNC_VIEWER is not configured in config/hosts.ini\n", 1);
    return "No remote viewer is configured in config/hosts.ini (VNC_VIEWER).";
  }
  // Caller arguments follow the viewer's own options, so a configured "viewer -opt" becomes
  // "viewer -opt -scale=80 <address>".
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  SpawnResult r = RunProcess(argv, -1, {}, false);
  if (!r.started) {
    WriteLogF(0, "Remote viewer %s could not start (error %d)\n", argv[0].c_str(), r.error);
    return "The remote viewer " + argv[0] + " could not be started.";
  }
  return "";
}
