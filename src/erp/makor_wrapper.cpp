// RunMakorWrapper and MakorUpload: the batch file kept for the record, the command line
// checked and split into arguments, the configured wrapper started without a shell, and its
// day log read and removed, one run at a time.
#include "erp/makor_wrapper.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "foundation/secret_mask.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

constexpr const char* kWrapperProgramText = "ERP\\MakorWrapper\\MakorAPIWrapper.exe";
constexpr const char* kWrapperFolder = "ERP/MakorWrapper";
constexpr int64_t kWrapperWaitMs = 10000;

// Every run reads and deletes the same day log, so a run owns the wrapper from writing its
// batch file until that log is gone. The turn is a flag, not a held lock: the wait for the
// child process happens outside any mutex.
class WrapperTurn {
 public:
  WrapperTurn() {
    std::unique_lock<std::mutex> lock(mutex_);
    free_.wait(lock, [] { return !busy_; });
    busy_ = true;
  }
  ~WrapperTurn() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
    }
    free_.notify_one();
  }
  WrapperTurn(const WrapperTurn&) = delete;
  WrapperTurn& operator=(const WrapperTurn&) = delete;

 private:
  static inline std::mutex mutex_;
  static inline std::condition_variable free_;
  static inline bool busy_ = false;
};

// Whether a command line's program is the wrapper text "ERP\MakorWrapper\MakorAPIWrapper.exe",
// case and separators ignored and a leading "." allowed: it stands for the configured
// program. A text starting or ending with a separator names something else.
bool IsWrapperProgramText(const std::string& program) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (program.empty() || separator(program.front()) || separator(program.back())) return false;
  std::vector<std::string> names = fs::SplitComponents(program);
  if (names.front() == ".") names.erase(names.begin());
  const std::vector<std::string> wrapper = fs::SplitComponents(kWrapperProgramText);
  return std::equal(names.begin(), names.end(), wrapper.begin(), wrapper.end(), fs::EqualsIgnoreCase);
}

// An argument as the wrapper's command line carries it: quoted (Windows rules) when it is
// empty or holds a blank or a quote, so that SplitCommandLine gives it back whole.
std::string QuoteWrapperArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// Characters a shell or command interpreter would act on; no wrapper argument needs them.
bool HasShellMetacharacters(const std::string& line) {
  for (unsigned char c : line) {
    if (c < 0x20 || c == 0x7f) return true;
    switch (c) {
      case ';': case '&': case '|': case '<': case '>': case '`': case '$':
      case '(': case ')': case '{': case '}':
        return true;
      default:
        break;
    }
  }
  return false;
}

// The command line as the log shows it: the account password of "/M user password" hidden.
std::string LoggedCommandLine(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    bool password = i == 3 && fs::EqualsIgnoreCase(args[1], "/M");
    text += (i == 0 ? "" : " ") + (password ? std::string("****") : QuoteWrapperArgument(args[i]));
  }
  return MaskSecrets(text);
}

bool LogContains(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

int Judge(const std::string& log, const std::string& expected, const std::string& failure) {
  if (LogContains(log, "Unhandled Exception:")) return kWrapperError;
  if (!expected.empty()) return LogContains(log, expected) ? kWrapperFound : kWrapperError;
  if (!failure.empty()) return LogContains(log, failure) ? kWrapperHasFailure : kWrapperLacksFailure;
  return kWrapperFound;
}

// The letter and item name the wrapper files an upload under, from the file's path.
void UploadIdentity(const std::string& path, std::string& letter, std::string& name) {
  letter = "s";
  size_t at = path.find("makor_ID_");
  if (at != std::string::npos) {
    letter = "a";
    name = path.substr(at + 9);
  } else if ((at = path.find("makor_")) != std::string::npos) {
    name = path.substr(at + 6);
  } else {
    size_t slash = path.find_last_of("\\/");
    name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  }
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
}

}  // namespace

std::string MakorWrapperLogPath() {
  std::tm now = LocalTime(DateNow());
  return FormatText("%s/logs/%d-%02d-%02d.log", kWrapperFolder, now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

namespace {

// Runs `args` (program text first, already checked) as one wrapper run.
int RunWrapper(const std::string& run_name, std::vector<std::string> args, const std::string& expected,
               const std::string& failure, std::string* output) {
  if (run_name.empty() || fs::CleanNamePart(run_name) != run_name) {
    WriteLogF(0, "Makor wrapper: run name refused: %s\n", run_name.c_str());
    return kWrapperError;
  }
  std::string logged = LoggedCommandLine(args);
  std::string program = GetHosts().makor_wrapper;
  if (program.empty()) {
    WriteLog("Makor wrapper: [PROGRAMS] MAKOR_WRAPPER of config/hosts.ini is not configured\n", 0);
    return kWrapperError;
  }
  args[0] = program;

  WrapperTurn turn;
  const std::string log_path = fs::Resolve(MakorWrapperLogPath());
  const std::string batch_path = fs::Resolve(FormatText("%s/%s.bat", kWrapperFolder, run_name.c_str()));
  fs::CreateDirectories(fs::Resolve(kWrapperFolder));
  // The batch file is the run's record, never run: the password stays out of it as out of the log.
  if (!fs::SaveText(batch_path, logged + "\n")) WriteLogF(0, "Makor wrapper: can not write %s\n", batch_path.c_str());
  WriteLogF(0, "%s\n", logged.c_str());
  int code = ExecuteProgramArgs(args, kWrapperWaitMs, kExecQuietTimeout);
  if (code == kExecTimedOut) WriteLogF(1, "Timeout (%llds) starting: %s\n", kWrapperWaitMs / 1000LL, logged.c_str());
  ::unlink(batch_path.c_str());

  std::string log;
  if (!fs::ReadFile(log_path, log) || log.empty()) return kWrapperNoOutput;
  ::unlink(log_path.c_str());
  if (output != nullptr) *output = log;
  return Judge(log, expected, failure);
}

}  // namespace

int RunMakorWrapper(const std::string& run_name, const std::string& command_line, const std::string& expected,
                    const std::string& failure, std::string* output) {
  if (output != nullptr) output->clear();
  std::string line = command_line;
  size_t no_window = line.find("CREATE_NO_WINDOW");
  if (no_window != std::string::npos) line.resize(no_window);
  std::vector<std::string> args = SplitCommandLine(line);
  if (args.empty() || !IsWrapperProgramText(args[0])) {
    WriteLogF(0, "Makor wrapper: command line refused (not the wrapper): %s\n",
              MaskSecrets(args.empty() ? std::string() : args[0]).c_str());
    return kWrapperError;
  }
  if (HasShellMetacharacters(line)) {
    WriteLogF(0, "Makor wrapper: command line refused (shell characters): %s\n", LoggedCommandLine(args).c_str());
    return kWrapperError;
  }
  return RunWrapper(run_name, std::move(args), expected, failure, output);
}

int RunMakorWrapperArgs(const std::string& run_name, const std::vector<std::string>& args,
                        const std::string& expected, const std::string& failure, std::string* output) {
  if (output != nullptr) output->clear();
  std::vector<std::string> line = {kWrapperProgramText};
  line.insert(line.end(), args.begin(), args.end());
  return RunWrapper(run_name, std::move(line), expected, failure, output);
}

int MakorUpload(const std::string& path) {
  std::string letter, name;
  UploadIdentity(path, letter, name);
  std::string run_name = fs::CleanNamePart(name);
  return RunMakorWrapperArgs(run_name, {"/S", path, letter, name}, "Successfully transmitted!", "", nullptr);
}
