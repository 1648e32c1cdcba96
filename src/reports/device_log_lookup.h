// Finding one device's log for the console's device actions. The log folder is the caller's
// (the same expanded folder its writer used), so writer and look-up name the same file.
#pragma once

#include <string>

// The serial that names a device's files: one shorter than 7 characters, or holding "0123"
// or "1234", is replaced by "SN_" and the device's slot identifier.
std::string DeviceFileSerial(const std::string& serial, const std::string& slot_identifier);

// "<log_folder>\<serial>.log", the serial cleaned as a file-name part.
std::string DeviceLogPath(const std::string& log_folder, const std::string& serial);

// Shows the device log to the operator; when it is missing or empty, says so in a box
// instead. True when the log was shown.
bool ShowDeviceLog(const std::string& log_folder, const std::string& serial);

constexpr const char* kDeviceLogNotFoundTitle = "Device Log Not Found";
constexpr const char* kDeviceLogNotFoundText =
    "No device log exists for this system. The device device log is created at the end of the "
    "process.  Please wait for this system to finish before using this option.";
