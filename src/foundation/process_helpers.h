// Running outside programs and showing documents to the operator. A command line is split
// into arguments by the Windows quoting rules and started directly: no shell ever reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ExecuteProgram option bits.
constexpr int kExecQuietTimeout = 1;  // no log line on time-out
// Asks for the command interpreter: the program still starts from its argument list, since
// no shell may re-read a command line; a ".bat" script runs with sh either way.
constexpr int kExecInterpreter = 2;

// ExecuteProgram results besides the program's own exit code.
constexpr int kExecNotStarted = -1;
constexpr int kExecTimedOut = 258;

// Splits a command line as Windows programs do: blanks separate arguments outside double
// quotes; 2n backslashes before a quote give n and toggle quoting, 2n+1 give n and a quote;
// "" inside quotes is a quote.
std::vector<std::string> SplitCommandLine(const std::string& command);

// Starts `command`. Everything from "CREATE_NO_WINDOW" on is dropped. With `output_fd` given
// and " > file" in the command, the program's output and errors go to that file (truncated,
// relative to the server folder), the program runs in the file's folder, and an open
// read-write descriptor of the file is returned through `output_fd` for the caller to
// close (-1 otherwise). A program that is a ".bat" script runs with sh. A bare program
// name is looked for in the current folder before PATH.
// `wait_ms`: -1 without limit, 0 not at all. Returns the exit code (128 + signal for a
// program killed by a signal), 0 when not waiting, 258 on time-out (the program is left
// running), -1 when it could not be started.
int ExecuteProgram(const std::string& command, int64_t wait_ms, int options = 0, int* output_fd = nullptr);

// The same for a program and its arguments as separate texts (no splitting, no redirection):
// argv[0] is found as ExecuteProgram finds a program. Same waits, results and log lines.
int ExecuteProgramArgs(std::vector<std::string> argv, int64_t wait_ms, int options = 0);

// argv as ExecuteProgramArgs starts it, for a caller that starts and reaps the program
// itself: argv[0] found as ExecuteProgram finds a program, a ".bat" script behind sh.
std::vector<std::string> ResolveProgramArgs(std::vector<std::string> argv);

// ExecuteProgramArgs waiting (`wait_ms` -1 or above 0) with the program's output and errors
// kept in `output` (what it wrote until it ended or the time ran out).
int ExecuteProgramOutput(std::vector<std::string> argv, int64_t wait_ms, std::string& output, int options = 0);

// Shows a file or web address to the operator through the console (the browser stands in
// for both the shell's default application and Notepad). A file that cannot be shown is
// explained in an "Action: open" box. Always 1.
int OpenDocument(const std::string& target);
