// Simulated Chromebooks against the real server: real curl and bash on each device, its
// ChromeOS tools, /sys and /proc simulated, in a network namespace the scripts make and
// remove (tests/chromebook/device_harness.sh).
#include <gtest/gtest.h>

#include "support/peer_script.h"

namespace {

TEST(ChromebookPeers, ManualTestsEnrollmentAndPreviousRun) { RunPeerScript("tests/chromebook/peer_manual_tests.sh"); }

TEST(ChromebookPeers, BashShellMmcAndChromebox) { RunPeerScript("tests/chromebook/peer_bash_shell.sh"); }

}  // namespace
