// The one server log, "HBserver.log" in the server folder. Every call opens, appends and
// closes, so the log can be read, renamed or deleted while the server runs. Each call is
// one write under one lock: lines of concurrent writers never interleave.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kLogPath = "HBserver.log";

// Appends `text` as given (no line end is added). A non-zero `stamped` puts
// "[MM/DD/YYYY  HH:MM:SS]  " in front. The first write of a run creates the log anew with
// its header. A null text writes nothing.
void WriteLog(const char* text, int stamped);
void WriteLog(const std::string& text, int stamped);
void WriteLogPlain(const char* text);
// printf-style; the text is formatted whole first, so nothing is cut or overrun.
void WriteLogF(int stamped, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The process-wide level HBSERVER_LOGLEVEL: 0 quiet, 1 some, 2 detailed.
int LogLevel();
void SetLogLevel(int level);

// Until ReleaseLog, writes are kept in memory instead of the file, so that lines written
// before the previous run's log is rotated away cannot overwrite it. ReleaseLog returns
// the kept text for the caller to write after its own first line.
void HoldLog();
std::string ReleaseLog();

// Makes the next write the first of a run again (start-up of tests that share a process).
void ResetLogFirstWrite();

// Writes whose line did not reach the log (it could not be opened or written), counted
// while the counters are on.
uint64_t LogWriteFailures();

// Formats printf-style into a string; no size limit.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
