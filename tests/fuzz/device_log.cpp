// Device logs come from clients: every reader of their text must stay inside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "reports/cert_hash.h"
#include "reports/drive_log.h"
#include "reports/log_text.h"
#include "reports/log_verify.h"

namespace {

// Reading a log looks up the grade file it names: an empty folder of its own finds none, and
// never one a run left behind.
void EnterEmptyFolder() {
  static std::string folder;
  if (!folder.empty()) return;
  char pattern[] = "/tmp/hbfuzz-device-log.XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) std::abort();
  folder = pattern;
  std::atexit([] { ::rmdir(folder.c_str()); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterEmptyFolder();
  // The log lines of each input are kept in memory and dropped, so no log file grows.
  HoldLog();
  std::string text = LogTextFromBytes(std::string(reinterpret_cast<const char*>(data), size));
  for (bool unfinished : {false, true}) {
    report_device_struct dev;
    std::vector<LogNote> notes;
    ParseDriveLog(text, unfinished, dev, notes);
    VerifyDeviceLog(text, dev);
  }
  LogHashV2OfText(text);
  LogHashV1OfText(text);
  std::string short_hash;
  ComputeShortHash(text, &short_hash);
  ReleaseLog();
  return 0;
}
