// Shared by the run-script tests: a run context with a fixed server address and clock, a slot
// at the start of a run, and a way to check or run a piece with bash.
#pragma once

#include <string>
#include <vector>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"

constexpr const char* kServer = "10.1.1.100";

RunContext TestContext();
// A slot as a script request leaves it: in use, first post pending.
Slot NewRunSlot();
// The Part's template with every %s replaced by kServer.
std::string AtServer(std::string pattern);

// Exit code of `bash -n` on `script`.
int BashSyntaxCheck(const std::string& script);

// What running a piece with stub device tools did: every curl post, one per line, how many
// processes stood above each curl, and what bash wrote to stderr.
struct PieceRun {
  int exit_code = -1;
  std::string posts;
  std::vector<int> depths;
  std::string errors;
};
// Runs `script` under bash with curl, sleep and sudo replaced by stubs; curl records what it
// posts and answers with `answers` in turn, then with nothing.
PieceRun RunPiece(const std::string& script, const std::vector<std::string>& answers = {});
