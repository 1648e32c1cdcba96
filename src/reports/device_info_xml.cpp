// WriteDeviceInfoXml: the "DeviceInfo" document of a Chromebook's storage device for ERP
// integrations that take device files.
#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/export_parts.h"
#include "reports/export_text.h"

namespace {

// Builds one element line with the value passed through XmlTextValue. The default indent of two
// blanks places it under DeviceInfo; the Health entries pass four.
std::string Line(const char* tag, const std::string& value, const char* indent = "  ") {
  return std::string(indent) + "<" + tag + ">" + XmlTextValue(value) + "</" + tag + ">\n";
}

// Matches by substring, and "Passed!" is tested first, so a status holding both "Passed!" and
// "Failed!" gives PASS. A status matching none of the words, an empty one included, gives STARTED.
std::string ErasureResult(const std::string& status) {
  if (status.find("Passed!") != std::string::npos) return "PASS";
  for (const char* failed : {"Failed!", "Destroyed!", "Repurposed!"}) {
    if (status.find(failed) != std::string::npos) return "FAIL";
  }
  return "STARTED";
}

// Used when the caller gives no status. Result code 1 gives "Passed!". Otherwise any "FAIL" in the
// result text gives "Failed!", and anything else gives an empty status, which ErasureResult
// reports as STARTED.
std::string StatusOf(const report_device_struct& dev) {
  if (dev.result_code == 1) return "Passed!";
  return dev.result_text.find("FAIL") != std::string::npos ? "Failed!" : std::string();
}

}  // namespace

// Several elements are fixed here and not read from `dev`: WWN, MaxLBA, RPM, connection, health
// score 100.00, reallocated sectors, method and plan. MediaType repeats DeviceType.
std::string FormatDeviceInfoXml(const report_device_struct& dev, const report_system_struct& sys,
                                const std::string& status) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceInfo>\n";
  x += "  <SoftwareVersion>" + ExportVersionText() + "</SoftwareVersion>\n\n";
  x += Line("Parent", sys.serial_number);
  x += Line("Parent_AssetID", sys.asset_id);
  x += Line("Parent_SystemName", sys.system_name);
  x += Line("Location1", sys.location1);
  x += Line("Location2", sys.location2);
  x += Line("SerialNumber", dev.serial);
  x += Line("WWN", "");
  x += Line("Manufacturer", dev.manufacturer);
  x += Line("Model", dev.model);
  x += Line("Firmware", dev.firmware);
  x += Line("FormFactor", dev.form_factor);
  x += Line("Connection", "Internal");
  x += Line("RPM", "1");
  x += Line("DeviceType", dev.device_type);
  x += Line("MediaType", dev.device_type);
  x += Line("Capacity", dev.capacity);
  x += Line("MaxLBA", "");
  x += Line("BlockSize", dev.block_size);
  x += Line("Rule", "UserData");
  x += Line("HealthScore", FormatText("%2.2f", 100.0));
  x += Line("Grade", "");
  x += Line("ReallocatedSectors", "0");
  // power_on_hours is cast to int to match the %d format.
  x += Line("PowerOnHours", FormatText("%d", static_cast<int>(dev.power_on_hours)));
  x += Line("ErasureDate", dev.end_date);
  x += Line("ErasureTime", dev.end_time);
  x += Line("ErasureDuration", ErasureDurationText(dev.duration_hours));
  x += Line("ErasureMethod", "NIST 800-88r1 Clear (Chromebook)");
  x += Line("ErasurePlan", "E] Perform two PowerWash erasures.");
  x += Line("Note", "");
  x += Line("ErasureResults", ErasureResult(status));
  x += Line("ThirdPartyVerify", "");
  x += Line("Certified", "TRUE");
  x += Line("LogHash", dev.stored_hash) + "\n";
  // Tags are numbered from zero, so the first user field is written as UserField0.
  for (size_t i = 0; i < dev.user_fields.size(); ++i) {
    std::string tag = FormatText("UserField%d", static_cast<int>(i));
    x += Line(tag.c_str(), dev.user_fields[i].value);
  }
  x += "\n\n  <Health>\n";
  for (const char* tag : {"SelfDiagnostic", "SeekTime", "RndWriteSpeed", "RndReadSpeed", "GradeFile", "GradeEval"}) {
    x += Line(tag, "N/A", "    ");
  }
  x += "  </Health>\n</DeviceInfo>\n\n";
  return x;
}

std::string FormatDeviceInfoXml(const report_device_struct& dev, const report_system_struct& sys) {
  return FormatDeviceInfoXml(dev, sys, StatusOf(dev));
}

bool WriteDeviceInfoXml(const std::string& folder, const report_device_struct& dev, const report_system_struct& sys,
                        const std::string& status) {
  std::string dir = fs::Resolve(folder);
  // The file is named only after the cleaned serial, so two devices with the same serial in one
  // folder name the same file.
  std::string path = dir + "/" + fs::CleanNamePart(dev.serial) + ".xml";
  // The directory is created first, and the && skips the save when that fails. Either failure is
  // logged with the target path and returns false.
  bool written = fs::CreateDirectories(dir) && fs::SaveText(path, FormatDeviceInfoXml(dev, sys, status));
  if (!written) WriteLogF(0, "WriteDeviceInfoXml: can not write %s\n", path.c_str());
  return written;
}
