/*
 * Runs a bash script of the source tree with HBSERVER naming the built server. Its output goes to
 * a file in /tmp, which is read back for the failure message and then removed.
 */
#include "support/peer_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/fs.h"
#include "platform/process.h"

void RunPeerScript(const std::string& script) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  ::setenv("HBSERVER", (std::string(HB_BINARY_DIR) + "/src/hbserver").c_str(), 1);
  const std::string name = script.substr(script.find_last_of('/') + 1);
  // The pid in the name keeps test processes running side by side from sharing one output file.
  const std::string output = "/tmp/hb_" + name + "." + std::to_string(::getpid()) + ".out";
  // The script gets 170000 ms before it counts as timed out.
  SpawnResult r = RunProcess({"bash", std::string(HB_SOURCE_DIR) + "/" + script}, 170000, output);
  std::string text;
  fs::ReadFile(output, text);
  std::remove(output.c_str());
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << text;
}
