/*
 * Test helpers for the run scripts: a context with a fixed server address and clock, a slot at the
 * start of a run, %s substitution, a bash syntax check, and a piece runner. RunPiece builds a
 * per-process temp folder whose bin folder comes first on PATH. There, stubs replace curl, sleep,
 * sudo and clear. The curl stub appends each post as one line, counts calls, records its process
 * depth, and replies with the answer file matching its call number.
 */
#include "chromebook/script_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void WriteExecutable(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

RunContext TestContext() {
  RunContext ctx;
  ctx.server_address = kServer;
  ctx.test_web_server = "tests.example.net";
  ctx.test_web_account = "ACME01";
  // A constant tick keeps any time-derived text the same from run to run.
  ctx.tick = [] { return int64_t{5000}; };
  return ctx;
}

Slot NewRunSlot() {
  Slot slot;
  slot.client_address = "10.1.1.10";
  slot.in_use = 1;
  slot.lives = 5;
  slot.first_post_pending = 1;
  return slot;
}

std::string AtServer(std::string pattern) {
  const std::string server = kServer;
  // The search resumes after the inserted address, so the replacement itself is never rescanned.
  for (size_t at = pattern.find("%s"); at != std::string::npos;
       at = pattern.find("%s", at + server.size())) {
    pattern.replace(at, 2, server);
  }
  return pattern;
}

int BashSyntaxCheck(const std::string& script) {
  // bash -n parses the script without running it. The result is -1 if popen fails or bash does not
  // exit normally.
  FILE* bash = popen("bash -n", "w");
  if (bash == nullptr) return -1;
  fwrite(script.data(), 1, script.size(), bash);
  int status = pclose(bash);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PieceRun RunPiece(const std::string& script, const std::vector<std::string>& answers) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("cb_piece_" + std::to_string(getpid()));
  // Any leftover folder from the same pid is removed first so old posts or answers cannot leak in.
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  const std::string d = dir.string();
  WriteExecutable(dir / "bin/curl",
                  "#!/bin/bash\n"
                  "{ tr -d '\\r\\n'; echo; } >> '" + d + "/posts'\n"
                  "n=$(cat '" + d + "/count'); echo $((n + 1)) > '" + d + "/count'\n"
                  "depth=0; p=$PPID\n"
                  "while [ \"$p\" -gt 1 ]; do depth=$((depth + 1)); p=$(sed 's/.*) //' /proc/$p/stat | cut -d' ' -f2); done\n"
                  "echo $depth >> '" + d + "/depths'\n"
                  "if [ -f '" + d + "/answer'$n ]; then cat '" + d + "/answer'$n; fi\n");
  WriteExecutable(dir / "bin/sleep", "#!/bin/bash\nexit 0\n");
  WriteExecutable(dir / "bin/sudo", "#!/bin/bash\nexit 0\n");
  WriteExecutable(dir / "bin/clear", "#!/bin/bash\nexit 0\n");
  std::ofstream(dir / "piece.sh") << script;
  std::ofstream(dir / "posts");
  std::ofstream(dir / "count") << "0\n";
  for (size_t i = 0; i < answers.size(); ++i) {
    std::ofstream(dir / ("answer" + std::to_string(i))) << answers[i];
  }
  // The piece's stdout is discarded, and its stderr goes to the errors file.
  std::string command = "cd '" + d + "' && PATH='" + d + "/bin':/usr/bin:/bin bash piece.sh >/dev/null 2>errors";
  PieceRun run;
  int status = std::system(command.c_str());
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.posts = ReadAll(dir / "posts");
  run.errors = ReadAll(dir / "errors");
  std::ifstream depths(dir / "depths");
  for (int depth; depths >> depth;) run.depths.push_back(depth);
  fs::remove_all(dir);
  return run;
}
