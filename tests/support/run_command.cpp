/*
 * Runs a command through popen and gathers all of its stdout until it ends.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

int RunCommand(const std::string& command, std::string& out) {
  out.clear();
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  // A command ended by a signal gives -1 rather than an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
