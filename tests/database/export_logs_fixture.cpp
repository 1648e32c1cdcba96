/*
 * Writes one device log for a test, along with the system XML that the log points to. Both are
 * built from shared sample content, with the given serials swapped in.
 */
#include "export_logs_fixture.h"

#include "platform/fs.h"
#include "reports/log_writer.h"
#include "reports/sample_log.h"
#include "reports/sysinfo_fixture.h"

std::string WriteExportLog(const std::string& folder, const std::string& device_serial,
                           const std::string& system_serial) {
  fs::CreateDirectories(folder);
  std::string xml_name = "sysinfo_" + system_serial + ".xml";
  std::string xml_path = folder + "/" + xml_name;
  // The XML belongs to the system, so a second device on the same system keeps the file the first
  // one wrote.
  if (!fs::Exists(xml_path)) {
    std::string xml = kStructuredSysinfo;
    std::string from = "<System_Serial_Number>PC77<";
    xml.replace(xml.find(from), from.size(), "<System_Serial_Number>" + system_serial + "<");
    fs::SaveText(xml_path, xml);
  }
  DeviceLogContent content = SampleLogContent();
  content.serial = device_serial;
  content.system_serial = system_serial;
  // Only the file name goes into the log, because the XML sits in the same folder as the log.
  content.system_info_file = xml_name;
  std::string path = folder + "/" + DeviceLogFileName(device_serial);
  WriteDeviceLog(path, content);
  return path;
}
