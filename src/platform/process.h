// Child processes and the process list. Programs are started from an argument list,
// never through a shell.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SpawnResult {
  int exit_code = -1;      // exit status; 128 + signal when killed; -1 when not run
  bool started = false;
  bool timed_out = false;  // the time limit ran out (the child is killed unless told not to)
  int error = 0;           // posix_spawn's error number when not started
};

// Runs argv[0] (searched in PATH) with `argv`. Waits at most `timeout_ms` (negative: no
// limit), killing the child when the limit runs out. With `output_path` set, the child's
// standard output and error go to that file, truncated first. `wait` false returns after
// the start without waiting (the child is reaped in the background). A non-empty
// `work_folder` is the child's working folder. `kill_on_timeout` false leaves a child that
// outlives its limit running (reaped in the background).
SpawnResult RunProcess(const std::vector<std::string>& argv, int64_t timeout_ms,
                       const std::string& output_path = {}, bool wait = true,
                       const std::string& work_folder = {}, bool kill_on_timeout = true);

// Starts `argv` as RunProcess does and returns at once with the child's pid (0 when it did
// not start), its output and errors going to `output_path`. The caller must reap the child
// with PollProcess; nobody else waits for it.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& output_path);
// The exit code (as SpawnResult's) of a child of StartProcess once it has ended, which reaps
// it; nothing while it runs.
std::optional<int> PollProcess(pid_t pid);

struct ProcessInfo {
  pid_t pid = 0;
  uid_t uid = 0;
  std::string exe;          // resolved executable path ("" when unreadable)
  uint64_t start_ticks = 0;  // start time in clock ticks after boot
};

// Every process whose /proc entry can be read.
std::vector<ProcessInfo> ListProcesses();

// The resolved path of this process's executable.
std::string SelfExecutable();
