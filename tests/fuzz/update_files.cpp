// What the download server and the installer hand the update service: package headers,
// "config\Updates.ini" and sha256sum lists. Any bytes must parse without a crash, and what
// comes out must keep the bounds the rest of the service relies on.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "updates/update_checksums.h"
#include "updates/update_header.h"
#include "updates/updates_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  UpdateVersion version;
  if (ParseUpdateHeader(data, size, version) && version.text.empty()) __builtin_trap();
  if (!ParseUpdateHeader(data, size, version) && !version.text.empty()) __builtin_trap();

  UpdatesSettings settings = ParseUpdatesSettings(text);
  if (settings.rows.size() > 20) __builtin_trap();
  for (const UpdateRow& row : settings.rows) {
    if (row.name.empty() || row.download.empty() || row.display.empty()) __builtin_trap();
    if (row.download.find("Linux") != std::string::npos) __builtin_trap();
  }

  for (const auto& [name, digest] : ParseSha256Sums(text)) {
    if (digest.size() != 64) __builtin_trap();
    for (char c : digest) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) __builtin_trap();
    }
  }
  return 0;
}
