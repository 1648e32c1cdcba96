/*
 * Builds a device log body in a fixed layout from DeviceLogContent, appends a version-2
 * certification line hashed over exactly that body, saves the whole log and reads it back through
 * the text-mode reader. Because the hash is taken over the LF text before saving, the body must
 * already equal what the reader will later produce; this is why bytes that text mode drops or
 * stops at are replaced with blanks. The results label line comes before the certification line,
 * since verification searches for the certification label after it.
 */
#include "reports/log_writer.h"

#include "foundation/log.h"
#include "foundation/version.h"
#include "platform/fs.h"
#include "reports/cert_hash.h"
#include "reports/log_format.h"
#include "reports/log_text.h"

namespace {

// Only the first 2047 bytes of the method description are written.
constexpr size_t kMaxDescription = 2047;

// Prompts tagged with "<PROMPT" or "<FILE" are shown as the text between the first colon and the
// next ">", so "<PROMPT:Asset Tag>" gives "Asset Tag"; with no ">" the rest after the colon is
// kept, and untagged prompts or tagged ones without a colon pass through unchanged.
std::string PromptText(const std::string& prompt) {
  if (prompt.find("<PROMPT") == std::string::npos && prompt.find("<FILE") == std::string::npos) {
    return prompt;
  }
  size_t colon = prompt.find(':');
  if (colon == std::string::npos) return prompt;
  size_t close = prompt.find('>', colon + 1);
  return prompt.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
}

// Keeps what follows the last slash or backslash, so folders in either Windows or POSIX form are
// dropped.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Separator lines are what readers use to tell the regions of the log apart.
void Separator(std::string& log) { log += kLogSeparator + "\n"; }

}  // namespace

std::string FormatDeviceLogBody(const DeviceLogContent& c) {
  std::string log = kLogHeaderLine;
  log += FormatText("\n            %s  %s at %s", kStartedMarker, c.start_date.c_str(),
                    c.start_time.c_str());
  log += FormatText("\n            %s  v%d.%d.%d%s", "HBServer for Windows", kVersionMajor,
                    kVersionMinor, kVersionBuild, kVersionSuffix);
  log += "\n" + kLogHeaderLine + "\n\n";

  log += std::string(kDeviceInformation) + "\n";
  log += FormatText("    Manufacturer      : %s\n", c.manufacturer.c_str());
  log += FormatText("    Model             : %s\n", c.model.c_str());
  log += FormatText("    Serial Number     : %s\n", c.serial.c_str());
  log += FormatText("    Firmware          : %s\n", c.firmware.c_str());
  log += FormatText("    Capacity          : %s\n", c.capacity.c_str());
  log += FormatText("    Device Type       : %s %s %s\n", c.device_type[0].c_str(),
                    c.device_type[1].c_str(), c.device_type[2].c_str());
  log += FormatText("    Method            : %s\n", c.method.c_str());
  // The four-blank argument pads "Erasure Plan" to the same 18 characters as "Manufacturer      ",
  // so its colon lines up with the other device lines.
  log += FormatText("    Erasure Plan  %s: %-70s\n", "    ", c.erasure_plan.c_str());
  log += FormatText("    Glist Count       : %-70s\n",
                    FormatText("start %s  /  end %s", c.glist_start.c_str(), c.glist_end.c_str()).c_str());
  log += FormatText("    Power on Hrs      : %-70s\n", c.power_on_hours.c_str());
  // An empty operator name leaves the line out rather than writing an empty value.
  if (!c.operator_name.empty()) {
    log += FormatText("    Operator          : %s\n", c.operator_name.c_str());
  }
  log += "\n";

  log += FormatText("User Fields: %s\n", BaseName(c.user_field_template).c_str());
  for (const auto& [prompt, answer] : c.user_fields) {
    log += FormatText("    %-20s : %-70s\n", PromptText(prompt).c_str(), answer.c_str());
  }
  log += "\nLocation:\n";
  log += FormatText("    %-13s : %-70s\n", "System Name", c.system_name.c_str());
  log += FormatText("    %-13s : %-70s\n", "Location 1", c.location1.c_str());
  log += FormatText("    %-13s : %-70s\n\n\n", "Location 2", c.location2.c_str());

  log += "System Information:\n";
  log += FormatText("    System Info File     : %s\n", c.system_info_file.c_str());
  log += FormatText("    System Asset ID      : %s\n", c.asset_id.c_str());
  log += FormatText("    System Serial Number : %s\n", c.system_serial.c_str());
  log += FormatText("    System Service Tag : %s\n", c.service_tag.c_str());
  log += FormatText("    System Chassis Type  : %s\n", c.chassis_type.c_str());
  log += FormatText("    System Manufacturer  : %s\n", c.system_manufacturer.c_str());
  log += FormatText("    System Model         : %s\n", c.system_model.c_str());
  log += FormatText("    System SKU           : %s\n", c.system_sku.c_str());
  log += FormatText("    System Version       : %s\n", c.system_version.c_str());
  log += FormatText("    System Memory        : %s\n", c.system_memory.c_str());
  log += FormatText("    System BIOS Date     : %s\n", c.bios_date.c_str());
  log += FormatText("    System BIOS Version  : %s\n", c.bios_version.c_str());
  log += FormatText("    System Status        : %s\n", c.system_status.c_str());
  log += "\n\n";

  Separator(log);
  log += c.method_title + "\n";
  Separator(log);
  // The description is cut to kMaxDescription bytes; a line end is added when it does not end with
  // one, so the next separator starts its own line; an empty description leaves the title
  // separator's LF last and adds nothing.
  log += c.method_description.substr(0, kMaxDescription);
  if (!log.empty() && log.back() != '\n') log += "\n";

  // The self-test region is written only when asked for; the result "Unsupported" writes a fixed
  // sentence instead of a results line.
  if (c.self_diagnostic) {
    Separator(log);
    log += "                       Device  Self  Diagnostic\n\n";
    if (c.self_diagnostic_result == "Unsupported") {
      log += "                        This drive doesn't support Self-Test\n";
    } else {
      log += FormatText("            Results  : %s\n", c.self_diagnostic_result.c_str());
    }
  }
  if (c.storage_diagnostics) {
    Separator(log);
    log += "                        Storage Device Diagnostics                          \n";
    log += FormatText("  Read Test       : %s\n", c.read_test.c_str());
    log += FormatText("  Self Test       : %s\n", c.self_test.c_str());
    log += FormatText("  Wear Level Test : %s\n", c.wear_level_test.c_str());
    log += FormatText("  SMART Test      : %s\n", c.smart_test.c_str());
  }
  if (!c.smart_data.empty()) {
    Separator(log);
    log += "                        Storage Device SMART Data                           \n";
    log += c.smart_data;
    // The log is never empty here, so back() is valid; SMART data without a final line end gets
    // one before the next separator.
    if (log.back() != '\n') log += "\n";
  }

  Separator(log);
  // CheckLogCertification starts its search for the certification label at this results label, so
  // this line must stay before the certification lines.
  log += FormatText("%s %s %s\n", kResultsLabel, c.result_method.c_str(), c.result_word.c_str());
  log += FormatText("                   %s at %s in %s\n", c.end_date.c_str(), c.end_time.c_str(),
                    c.duration.c_str());
  Separator(log);
  // Bytes that text mode would drop or end the file at must not reach the log from a value.
  for (char& ch : log) {
    if (ch == '\0' || ch == '\r' || ch == kLogEndOfFileByte) ch = ' ';
  }
  return log;
}

// The hash covers the body alone, so text placed between the body and this line, or after it, is
// not covered by the value.
std::string FormatCertificationLines(const std::string& body) {
  return FormatText("%s : %s\n", kHashLabelV2, LogHashV2OfText(body).c_str()) + kLogSeparator +
         "\n";
}

int WriteDeviceLog(const std::string& path, const DeviceLogContent& content) {
  if (path.empty() || IsElogPath(path)) return 0;
  std::string body = FormatDeviceLogBody(content);
  // The certification lines are appended to the same body that was hashed, keeping the stored
  // value in step with the text above it.
  std::string log = body + FormatCertificationLines(body);
  if (!fs::SaveText(fs::Resolve(path), log)) {
    WriteLogF(1, "Can not write device log %s\n", path.c_str());
    return 0;
  }
  std::string written;
  // Reading back through the text-mode view and comparing with the LF text catches any difference
  // the save or the reader introduces, which would otherwise make the log fail its own
  // certification when verified later.
  if (!ReadLogText(path, written) || written != log) {
    WriteLogF(1, "Device log %s does not read back as written\n", path.c_str());
    return 0;
  }
  return 1;
}

// The serial is cleaned before use, so writers and look-ups that both call this agree on the file
// name.
std::string DeviceLogFileName(const std::string& serial) {
  return fs::CleanNamePart(serial) + ".log";
}
