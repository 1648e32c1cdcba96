// The data of client uploads read into records and the replies built from records, as
// pure functions (tested with tables and the fuzzer). Nothing here touches a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientlink/services.h"

// Sizes a generic buffer may announce: 1 to the largest frame payload.
std::optional<int64_t> ParseBufferSize(const std::string& text);

// HB_PRINT_LABEL: "path[ :::Xcopies]". The path is cut at its last `\` or `/` into the
// folder part and the label file name (no separator: all folder, empty file name).
struct LabelRequest {
  std::string folder;
  std::string file;
  int copies = 0;
};
LabelRequest ParseLabelRequest(const std::string& data);

// HB_FILE_OP: the first word names the operation; for "COPYFILE", lines 2 and 3 are the
// source and the destination (each up to its line end, 259 characters at most).
struct FileOperation {
  bool copy = false;
  std::string source;
  std::string destination;
};
FileOperation ParseFileOperation(const std::string& data);

// HB_PARSE_SYSTEM_DEVICES: the [GENERAL] values and the [DEVICES] hardware ids of a
// device list. COUNT is held to 0..999; a device without its HWID_NN key is left out.
struct DeviceRequest {
  std::string serial;
  int architecture_bits = 0;  // 2 x86, 4 x64, 8 ia64, 16 arm32, 32 arm64
  int os_bits = 0;            // 1 Vista, 2 Win7, 4 2008, 8 2008R2, 16 Win8, 32 2012, 64 Win10
  int inject_type = 0;
  std::vector<DeviceEntry> devices;
};
DeviceRequest ParseDeviceRequest(const std::string& data);

// The driver list returned for a device list: [GENERAL] COUNT and one HWID_NN/DRIVER_NN
// pair per device.
std::string BuildDriverListText(const std::vector<DeviceEntry>& devices);

// "profile:query" of HB_GET_DATABASE_FIELD and HB_EXECUTE_QUERY; nothing without a colon.
struct ProfileQuery {
  std::string profile;
  std::string query;
};
std::optional<ProfileQuery> SplitProfileQuery(const std::string& data);

// The erasure method in the Makor wrapper's output: after "Info WIPE", the text two
// characters after the last `:` (letters and digits, 63 at most). Nothing when absent.
std::optional<std::string> ExtractMakorMethod(const std::string& output);

// A snapshot's status line "text|first word second": the status text ends one character
// before the bar; the rest gives the two counters.
struct SnapshotStatus {
  std::string text;
  int first_number = 0;
  std::string word;
  int second_number = 0;
};
SnapshotStatus ParseSnapshotStatus(const std::string& line);

// The bytes of pixel rows a snapshot's bitmap header describes (40 bytes, uncompressed, 16,
// 24 or 32 bits, 1 to 8,192 pixels each way); 0 for any other header.
uint64_t PictureBytes(const std::string& header);
// Whether the header is acceptable and describes no more pixel bytes than `pixel_bytes`.
bool ValidPictureHeader(const std::string& header, size_t pixel_bytes);

// The test web server paths of a waiting system: the document "/account/serial.json" and
// its delete request; the serial is percent-encoded (all but A-Z a-z 0-9 - _ . ~).
std::string TestDocumentPath(const std::string& account, const std::string& serial);
std::string TestDeletePath(const std::string& account, const std::string& document_path,
                           const std::string& access_word);
