/*
 * Appends to the server log by opening, writing and closing the file on each call, under one mutex
 * that also guards the hold state. The first write of a run truncates the file and puts the
 * version and start-up header in front. HoldLog diverts every line, stamp included, into a memory
 * buffer until ReleaseLog hands that text back. Lines that cannot be opened or written are counted
 * in a metrics counter.
 */
#include "foundation/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "foundation/date_text.h"
#include "foundation/metrics.h"
#include "foundation/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/state.h"

namespace {

std::mutex log_mutex;
// Starts true and is set true again by ResetLogFirstWrite; the exchange inside WriteLog, made
// under log_mutex, lets only one caller truncate the file and write the header.
std::atomic<bool> first_write{true};
bool holding = false;  // guarded by log_mutex
std::string held;
metrics::Counter write_failures;

// vsnprintf uses up a va_list, so the length is measured on a copy and the original is used for
// the real write. A size of zero or below (empty output or a format error) gives an empty string;
// the extra byte holds the terminator and is trimmed off afterwards.
std::string VFormat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(size));
  return text;
}

// Loops because write may store only part of the buffer; EINTR retries, and any other error
// returns false even if some bytes were already written.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Each label is padded to 35 columns, giving two aligned lines, then a rule line and two blank
// lines.
std::string Header(const std::tm& now) {
  char version[64];
  char build[64];
  char date[64];
  char time[64];
  std::snprintf(version, sizeof version, "HBserver Version:  %d.%d.%d%s", kVersionMajor,
                kVersionMinor, kVersionBuild, kVersionSuffix);
  std::snprintf(build, sizeof build, "Build Date:  %d/%d/%d", kBuildMonth, kBuildDay, kBuildYear);
  std::snprintf(date, sizeof date, "Startup Date:  %s", DateText(now).c_str());
  std::snprintf(time, sizeof time, "Time:  %s", TimeText(now).c_str());
  return FormatText("%-35s %-35s\n", version, build) + FormatText("%-35s %-35s\n", date, time) +
         "---------------------------------------------------------\n\n\n";
}

}  // namespace

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);
  va_end(args);
  return text;
}

void WriteLog(const char* text, int stamped) {
  if (text == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(log_mutex);
    // While holding, the line is kept in memory and first_write is not consumed, so truncation and
    // the header wait for the first write after release.
    if (holding) {
      if (stamped) {
        std::tm now = LocalTime(DateNow());
        held += "[" + DateText(now) + "  " + TimeText(now) + "]  ";
      }
      held += text;
      return;
    }
  }
  std::string line;
  // Read without the lock only to skip the work; the exchange below decides which caller
  // truncates.
  bool first = first_write.load();
  if (stamped || first) {
    // One clock reading serves both the stamp and the header, so the two agree.
    std::tm now = LocalTime(DateNow());
    if (stamped) line = "[" + DateText(now) + "  " + TimeText(now) + "]  ";
    if (first) {
      std::unique_lock<std::mutex> lock(log_mutex);
      if (first_write.exchange(false)) {
        int fd = ::open(kLogPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
          // The lock is released before the console notice, so the notice does not run under the
          // log lock; the line is still tried by the append below.
          lock.unlock();
          GetConsole().Notify(kLogPath, "Can not open file for logging!");
        } else {
          WriteAll(fd, Header(now));
          ::close(fd);
        }
      }
    }
  }
  line += text;
  std::lock_guard<std::mutex> lock(log_mutex);
  // O_APPEND with O_CREAT recreates the log if it was removed while the server runs.
  int fd = ::open(kLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    write_failures.Add();
    return;
  }
  if (!WriteAll(fd, line)) write_failures.Add();
  ::close(fd);
}

void WriteLog(const std::string& text, int stamped) { WriteLog(text.c_str(), stamped); }

void WriteLogPlain(const char* text) { WriteLog(text, 0); }

void WriteLogF(int stamped, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);
  va_end(args);
  WriteLog(text.c_str(), stamped);
}

int LogLevel() { return State().log_level.load(); }

void SetLogLevel(int level) { State().log_level.store(level); }

void HoldLog() {
  std::lock_guard<std::mutex> lock(log_mutex);
  holding = true;
}

// The swap leaves held empty, so a later HoldLog starts from nothing.
std::string ReleaseLog() {
  std::lock_guard<std::mutex> lock(log_mutex);
  holding = false;
  std::string text;
  text.swap(held);
  return text;
}

void ResetLogFirstWrite() { first_write.store(true); }

uint64_t LogWriteFailures() { return write_failures.Value(); }
