/*
 * Starts child programs with posix_spawnp, optionally sending their output to a file and running
 * them in a given folder, then waits for them with waitpid. RunProcess either waits, polling every
 * 10 ms up to a time limit, or hands the child to a detached thread that reaps it. StartProcess
 * and PollProcess leave the reaping to the caller. ListProcesses walks /proc, reading each
 * process's owner, executable and start time.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// A normal exit gives its status, a signal gives 128 plus its number (SIGKILL gives 137), and
// anything else gives -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string ReadLink(const std::string& path) {
  char buffer[PATH_MAX];
  // One byte is kept free for the terminator, which readlink does not write.
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n < 0) return {};
  buffer[n] = '\0';
  return buffer;
}

// posix_spawnp's result; the child's pid in `pid`.
int Spawn(const std::vector<std::string>& argv, const std::string& output_path, const std::string& work_folder,
          pid_t& pid) {
  std::vector<char*> args;
  // The pointers stay valid only while `argv` lives, which covers the whole spawn.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error is made a copy of the file just opened as standard output, so both go to one
    // file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!work_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigset_t none;
  sigemptyset(&none);
  // The child starts with SIGPIPE, SIGTERM and SIGINT at their default actions and nothing
  // blocked, whatever this process ignores or masks.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Searches PATH for argv[0]; a failure comes back as the return value, not in errno.
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

}  // namespace

SpawnResult RunProcess(const std::vector<std::string>& argv, int64_t timeout_ms,
                       const std::string& output_path, bool wait,
                       const std::string& work_folder, bool kill_on_timeout) {
  SpawnResult result;
  // An empty argument list reports started false with exit code -1.
  if (argv.empty()) return result;
  pid_t pid = 0;
  int rc = Spawn(argv, output_path, work_folder, pid);
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  result.started = true;

  // A detached thread waits for the child, so it does not stay a zombie once nobody else waits for
  // it.
  auto reap_in_background = [pid] {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  };
  if (!wait) {
    reap_in_background();
    // Without waiting, the exit code is reported as 0 while the child may still be running.
    result.exit_code = 0;
    return result;
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // With no limit, waitpid blocks; otherwise it polls without blocking, so a limit of 0 checks
    // once and then times out.
    pid_t done = ::waitpid(pid, &status, timeout_ms < 0 ? 0 : WNOHANG);
    if (done == pid) {
      result.exit_code = DecodeStatus(status);
      return result;
    }
    // A wait that fails for any reason other than a signal ends with exit code -1.
    if (done < 0 && errno != EINTR) {
      result.exit_code = -1;
      return result;
    }
    if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      if (!kill_on_timeout) {
        reap_in_background();
        return result;
      }
      ::kill(pid, SIGKILL);
      // After SIGKILL the child is waited for without a limit, which normally gives exit code 137.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.exit_code = DecodeStatus(status);
      return result;
    }
    if (timeout_ms >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& output_path) {
  pid_t pid = 0;
  if (argv.empty() || Spawn(argv, output_path, {}, pid) != 0) return 0;
  return pid;
}

std::optional<int> PollProcess(pid_t pid) {
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(pid, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return std::nullopt;
  // A pid that is not a waitable child makes waitpid fail, which gives -1.
  return done == pid ? DecodeStatus(status) : -1;
}

std::vector<ProcessInfo> ListProcesses() {
  std::vector<ProcessInfo> list;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return list;
  while (struct dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Only entries whose names are all digits are processes.
    if (pid <= 0 || *end != '\0') continue;
    std::string base = std::string("/proc/") + entry->d_name;
    ProcessInfo info;
    info.pid = static_cast<pid_t>(pid);
    struct stat st;
    // A process that ends between readdir and stat is left out.
    if (::stat(base.c_str(), &st) != 0) continue;
    info.uid = st.st_uid;
    info.exe = ReadLink(base + "/exe");
    std::ifstream stat_file(base + "/stat");
    std::string line;
    if (std::getline(stat_file, line)) {
      // The command name may hold spaces and parentheses: fields resume after the last ')'.
      auto close = line.rfind(')');
      if (close != std::string::npos) {
        // Skipping ")" and the space after it makes the first field read the state, which is field
        // 3 of the stat line.
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        // Counts fields from 3 on, so the loop stops at field 22, the start time.
        for (int i = 3; i <= 22 && fields >> field; ++i) {
          if (i == 22) info.start_ticks = std::strtoull(field.c_str(), nullptr, 10);
        }
      }
    }
    list.push_back(info);
  }
  ::closedir(proc);
  return list;
}

std::string SelfExecutable() { return ReadLink("/proc/self/exe"); }
