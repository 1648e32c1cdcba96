// The Makor wrapper program ([PROGRAMS] MAKOR_WRAPPER of config/hosts.ini): one run at a time,
// from its batch file to the deletion of its log, started from an argument list (no shell).
#pragma once

#include <string>
#include <vector>

// RunMakorWrapper results.
constexpr int kWrapperFound = 2;         // the expected text is in the log
constexpr int kWrapperError = -1;        // refused command line, failed run, text missing
constexpr int kWrapperNoOutput = 4;      // no log came
constexpr int kWrapperLacksFailure = 1;  // with a failure text: the log lacks it
constexpr int kWrapperHasFailure = 0;    // with a failure text: the log holds it

// Runs one wrapper command line ("ERP\MakorWrapper\MakorAPIWrapper.exe /S ..."). A command
// line whose program is not the wrapper, or that holds shell metacharacters, is refused
// (logged, kWrapperError). `run_name` must be a plain name. With `failure` given instead of
// `expected`, the log text is handed back in `output`.
int RunMakorWrapper(const std::string& run_name, const std::string& command_line, const std::string& expected,
                    const std::string& failure, std::string* output);

// The same for the server's own runs (configuration, uploads): `args` are the wrapper's
// arguments after its program, taken as they are (an account password may hold any
// character, since no shell ever reads them).
int RunMakorWrapperArgs(const std::string& run_name, const std::vector<std::string>& args,
                        const std::string& expected, const std::string& failure, std::string* output);

// Sends one XML file (absolute path) through the wrapper; returns RunMakorWrapper's result.
int MakorUpload(const std::string& path);

// The wrapper's log of today: "ERP/MakorWrapper/logs/YYYY-MM-DD.log" under the server folder.
std::string MakorWrapperLogPath();
