// Device logs come from clients: every reader of their text must stay inside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/cert_hash.h"
#include "reports/drive_log.h"
#include "reports/log_text.h"
#include "reports/log_verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  return 0;
}
