/*
 * Derives the serial that names a device's files and the path of its log. It then opens that log
 * on the console or tells the operator it is missing.
 */
#include "reports/device_log_lookup.h"

#include <sys/stat.h>

#include "platform/console.h"
#include "platform/fs.h"
#include "reports/log_writer.h"

std::string DeviceFileSerial(const std::string& serial, const std::string& slot_identifier) {
  // For example, "AB123" (5 characters) or "X123456" (holds "1234") in slot "3" both give "SN_3".
  if (serial.size() < 7 || serial.find("0123") != std::string::npos ||
      serial.find("1234") != std::string::npos) {
    return "SN_" + slot_identifier;
  }
  return serial;
}

std::string DeviceLogPath(const std::string& log_folder, const std::string& serial) {
  return log_folder + "\\" + DeviceLogFileName(serial);
}

bool ShowDeviceLog(const std::string& log_folder, const std::string& serial) {
  std::string path = fs::Resolve(DeviceLogPath(log_folder, serial));
  struct stat st;
  // A missing path, a directory or a zero-length file all count as no log.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    GetConsole().Notify(kDeviceLogNotFoundTitle, kDeviceLogNotFoundText);
    return false;
  }
  GetConsole().OpenDocument(path);
  return true;
}
