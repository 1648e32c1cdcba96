/*
 * Starts report generator processes without waiting for them and reaps them from one watcher
 * thread. Launch records each pid together with a temporary file given to StartProcess, under the
 * mutex the watcher also takes. About every 200 ms the watcher swaps the run list out, polls each
 * pid and handles the runs that ended. For each ended run it reads and deletes that file, logs the
 * result and counts a certificate when the run succeeded. A stop sets stopped_ first, so later
 * launches no longer start the watcher.
 */
#include "reports/generator_runs.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "reports/reports_metrics.h"

namespace {

constexpr int64_t kPollMs = 200;

struct Run {
  pid_t pid = 0;
  std::string output_path;  // the generator's output, removed once the run is reaped
};

class GeneratorRuns : public Service {
 public:
  // The worker runs Watch until it is asked to stop.
  GeneratorRuns() : worker_([this](const std::atomic<bool>& stop) { Watch(stop); }) {}

  bool Start() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return StartLocked();
  }
  void RequestStop() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // stopped_ is set under the lock before the worker stops. A Launch that takes the lock
      // afterwards therefore cannot restart the watcher.
      stopped_ = true;
    }
    worker_.RequestStop();
  }
  bool Join(std::chrono::milliseconds timeout) override { return worker_.Join(timeout); }

  // Starts under the lock, so that the watcher cannot end between the start and the
  // watching.
  bool Launch(const std::vector<std::string>& argv) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a watcher (after the stop) the run is still started, reaped in the background.
    if (!StartLocked()) return ExecuteProgramArgs(argv, 0) != kExecNotStarted;
    // mkstemp fills in the X's in place, so `name` then holds the created file's path. The file is
    // closed empty here and read back once the run ends.
    char name[] = "/tmp/hbserver-rptgen-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) {
      WriteLogF(1, "Report generator not started: no output file (%d)\n", errno);
      return false;
    }
    ::close(fd);
    pid_t pid = StartProcess(ResolveProgramArgs(argv), name);
    // A pid of 0 means nothing started, so the unused file is removed at once.
    if (pid == 0) {
      ::unlink(name);
      WriteLogF(1, "Report generator %s could not be started\n", argv.empty() ? "" : argv[0].c_str());
      return false;
    }
    // The run is added under the lock, so the watcher's next pass picks it up.
    runs_.push_back({pid, name});
    return true;
  }

 private:
  // Whether the watcher runs (started now if need be); never again after the stop.
  bool StartLocked() {
    if (stopped_) return false;
    return worker_.Running() || worker_.Start();
  }

  void Watch(const std::atomic<bool>& stop) {
    while (SleepUnlessStopped(kPollMs, stop)) {
      std::vector<Run> runs;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is swapped out, so polling and the handling of ended runs happen without the
        // lock. Launch can add runs in the meantime.
        runs.swap(runs_);
      }
      std::vector<Run> going;
      for (Run& run : runs) {
        std::optional<int> code = PollProcess(run.pid);
        if (code) {
          Ended(run, *code);
        } else {
          going.push_back(std::move(run));
        }
      }
      std::lock_guard<std::mutex> lock(mutex_);
      // Runs still going are put ahead of those added during the pass, which keeps the list in
      // start order.
      runs_.insert(runs_.begin(), going.begin(), going.end());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // On stop, only the output files of unfinished runs are deleted. The processes themselves are
    // neither waited for nor counted.
    for (const Run& run : runs_) ::unlink(run.output_path.c_str());
    runs_.clear();
  }

  static void Ended(const Run& run, int code) {
    std::string output;
    fs::ReadFile(run.output_path, output);
    ::unlink(run.output_path.c_str());
    std::string report = LastOutputLine(output);
    // A run counts as successful only with exit code 0 and a last output line naming a file that
    // exists.
    if (code == 0 && !report.empty() && fs::Exists(report)) {
      WriteLogF(0, "Report generator wrote %s\n", report.c_str());
      CountCertificateWritten();
    } else {
      WriteLogF(1, "Report generator ended with %d and no report: %s\n", code, report.c_str());
    }
  }

  std::mutex mutex_;  // guards runs_ and stopped_
  std::vector<Run> runs_;
  bool stopped_ = false;
  WorkerThread worker_;
};

GeneratorRuns& Runs() {
  static GeneratorRuns* runs = new GeneratorRuns;  // outlives a run reaped late at exit
  return *runs;
}

}  // namespace

bool ReportGeneratorStart(const std::vector<std::string>& argv) { return Runs().Launch(argv); }

Service& ReportGeneratorRuns() { return Runs(); }

std::string LastOutputLine(const std::string& output) {
  // Trailing CR and LF are skipped first. Trace: "x\nout.pdf\r\n" ends at 'f' and starts after the
  // '\n', giving "out.pdf". Output that is empty or holds only line breaks gives an empty string.
  size_t end = output.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  size_t start = output.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return output.substr(start, end + 1 - start);
}
