/*
 * Turns command texts or argument lists into started programs and reports how they ended.
 * ExecuteProgram strips CREATE_NO_WINDOW, peels off a redirect and splits the rest with
 * SplitCommandLine, while the Args and Output variants build only a log text. All three meet in
 * StartProgram, which resolves argv[0] through ResolveProgramArgs and hands it to RunProcess.
 * OpenDocument separately checks a file before the console shows it.
 */
#include "foundation/process_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"

// Example: "a b" c\"d gives a b and c"d. A quote marks an argument as begun, so "" alone yields
// one empty argument.
std::vector<std::string> SplitCommandLine(const std::string& command) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;
  bool quoted = false;
  size_t i = 0;
  while (i < command.size()) {
    char c = command[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) args.push_back(current);
      current.clear();
      in_arg = false;
      ++i;
      continue;
    }
    in_arg = true;
    if (c == '\\') {
      size_t n = 0;
      while (i < command.size() && command[i] == '\\') {
        ++n;
        ++i;
      }
      // Backslashes are counted first: three before a quote give one backslash and a literal
      // quote, two give one backslash and the quote then toggles quoting.
      if (i < command.size() && command[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoted && i + 1 < command.size() && command[i + 1] == '"') {
        current += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  if (in_arg) args.push_back(current);
  return args;
}

namespace {

// A program named by a path (Windows form allowed) is found on the file system; a bare
// name is looked for in the current folder first, as Windows does, then in PATH.
std::string ProgramPath(const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos) return fs::Resolve(name);
  std::string local = fs::Resolve(name);
  struct stat st;
  // A regular file of that name here is returned as a ./ path; anything else stays bare.
  if (::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return "./" + local;
  return name;
}

bool NamesScript(const std::string& program) {
  // Substring match, so .bat anywhere in the path counts, in all-lower or all-upper case only.
  return program.find(".bat") != std::string::npos || program.find(".BAT") != std::string::npos;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Starts argv and waits as ExecuteProgram promises; `command` is the text its log lines show.
int StartProgram(std::vector<std::string> argv, int64_t wait_ms, int options, const std::string& output_path,
                 const std::string& work_folder, const std::string& command, int* output_fd) {
  if (argv.empty()) {
    WriteLogF(0, "CreateProcess error: %d\n", ENOENT);
    return kExecNotStarted;
  }
  // Any negative wait becomes -1; a zero wait starts without waiting.
  SpawnResult r = RunProcess(ResolveProgramArgs(std::move(argv)), wait_ms < 0 ? -1 : wait_ms, output_path,
                             wait_ms != 0, work_folder, false);
  if (!r.started) {
    WriteLogF(0, "CreateProcess error: %d\n", r.error);
    // The redirect descriptor is closed and reset so a failed start hands the caller none.
    if (output_fd != nullptr && *output_fd >= 0) {
      ::close(*output_fd);
      *output_fd = -1;
    }
    return kExecNotStarted;
  }
  if (wait_ms == 0) return 0;
  if (r.timed_out) {
    if (!(options & kExecQuietTimeout)) {
      WriteLogF(1, "Timeout (%llds) starting: %s\n", static_cast<long long>(wait_ms), command.c_str());
    }
    return kExecTimedOut;
  }
  return r.exit_code;
}

}  // namespace

std::vector<std::string> ResolveProgramArgs(std::vector<std::string> argv) {
  if (argv.empty()) return argv;
  argv[0] = ProgramPath(argv[0]);
  if (NamesScript(argv[0])) argv.insert(argv.begin(), "sh");
  return argv;
}

int ExecuteProgram(const std::string& command, int64_t wait_ms, int options, int* output_fd) {
  // Reset first so every path that opens no file leaves -1 for the caller.
  if (output_fd != nullptr) *output_fd = -1;
  std::string line = command;
  size_t no_window = line.find("CREATE_NO_WINDOW");
  if (no_window != std::string::npos) line.resize(no_window);

  std::string output_path;
  std::string work_folder;
  // A redirect is recognised only with spaces around > and only when the caller asks for the
  // descriptor; otherwise > stays part of the command line.
  size_t redirect = output_fd != nullptr ? line.find(" > ") : std::string::npos;
  if (redirect != std::string::npos) {
    std::string file = TrimmedText(line.substr(redirect + 3));
    line.resize(redirect);
    if (!file.empty()) {
      output_path = fs::Resolve(file);
      // O_CLOEXEC keeps this descriptor out of the started program; on failure the output is
      // simply not redirected.
      int fd = ::open(output_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) {
        *output_fd = fd;
        work_folder = FolderOf(output_path);
      } else {
        output_path.clear();
      }
    }
  }

  return StartProgram(SplitCommandLine(line), wait_ms, options, output_path, work_folder, command, output_fd);
}

int ExecuteProgramArgs(std::vector<std::string> argv, int64_t wait_ms, int options) {
  std::string command;
  for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + arg;
  return StartProgram(std::move(argv), wait_ms, options, std::string(), std::string(), command, nullptr);
}

int ExecuteProgramOutput(std::vector<std::string> argv, int64_t wait_ms, std::string& output, int options) {
  output.clear();
  std::string command;
  for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + arg;
  // The temporary file only receives the output; its descriptor is closed at once and the path
  // passed on.
  char name[] = "/tmp/hbserver-output-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) {
    WriteLogF(0, "CreateProcess error: %d\n", errno);
    return kExecNotStarted;
  }
  ::close(fd);
  // A zero wait is turned into no limit, since output is read only after the program ends.
  int code = StartProgram(std::move(argv), wait_ms == 0 ? -1 : wait_ms, options, name, std::string(), command,
                          nullptr);
  // Read before unlink; on time-out it holds what was written so far.
  fs::ReadFile(name, output);
  ::unlink(name);
  return code;
}

namespace {

bool IsAddress(const std::string& target) {
  return target.find("https://") != std::string::npos || target.find("http://") != std::string::npos;
}

// The texts of the shell's failures that a file can meet here.
std::string OpenFailure(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return "The specified file was not found.\r\n" + path;
    case ENOTDIR:
      return "The specified path was not found.\r\n" + path;
    case EACCES:
    case EPERM:
      return "The operating system denied access to the specified file\r\n" + path;
    case ENOMEM:
      return "There was not enough memory to complete the operation.";
    default:
      return "Cause Not Determined.";
  }
}

}  // namespace

int OpenDocument(const std::string& target) {
  std::string text = target;
  ToBackslashes(text);
  // The address test uses the original text; the backslash form is used for file messages and
  // resolving.
  if (IsAddress(target)) {
    GetConsole().OpenDocument(target);
    return 1;
  }
  std::string path = fs::Resolve(text);
  int error = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    error = errno;
    // A missing file in a missing folder is reported as a path not found.
    if (error == ENOENT && !fs::IsDirectory(FolderOf(path))) error = ENOTDIR;
  } else if (::access(path.c_str(), R_OK) != 0) {
    error = errno;
  }
  if (error != 0) {
    GetConsole().Notify("Action: open", OpenFailure(error, text));
    return 1;
  }
  GetConsole().OpenDocument(path);
  return 1;
}
