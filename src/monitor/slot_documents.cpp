/*
 * Opens a slot client's stored documents for the operator. The client entry is copied by its
 * address text, then this month's folder and after it the previous month's are searched for the
 * makor XML or the newest report. A hit goes to the console; a miss shows a "File Not Found"
 * notice and returns that same text.
 */
#include "monitor/slot_actions.h"

#include "foundation/log.h"
#include "netboot/dhcp_server.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "reports/report_generation.h"

namespace {

// This month's folder and the previous month's, with the previous month's own year.
std::vector<std::string> MonthFolders(const std::string& base) {
  std::time_t now = DateNow();
  return {ReportMonthFolder(base, now, false), ReportMonthFolder(base, now, true)};
}

// False when no server table holds the address or the entry cannot be copied; the -1 indices are
// only used after the lookup succeeds.
bool CopyClient(const std::string& ip, DhcpClientEntry& entry) {
  int server = -1, index = -1;
  return FindClientByAddressText(ip, server, index) && GetDhcpServer(server).Pool().CopyEntry(index, entry);
}

// Shows the notice and returns its text, so the caller's error matches what the operator saw.
std::string NotFound(const char* text) {
  GetConsole().Notify("File Not Found", text);
  return text;
}

}  // namespace

std::string OpenSystemInformation(const std::string& ip) {
  DhcpClientEntry e;
  if (!CopyClient(ip, e)) return NotFound("Unable to locate System XML!");
  const std::string serial = fs::CleanNamePart(e.serial_number);
  const std::string asset = fs::CleanNamePart(e.asset_tag);
  for (const std::string& folder : MonthFolders("logs\\Makor")) {
    // Within one month the serial-number file is tried before the asset-tag file; the whole of
    // this month is searched before the previous month.
    for (const std::string& name : {"makor_" + serial + ".xml", "makor_ID_" + asset + ".xml"}) {
      const std::string path = fs::Resolve(folder + "\\" + name);
      if (fs::Exists(path)) {
        GetConsole().OpenDocument(path);
        return "";
      }
    }
  }
  return NotFound("Unable to locate System XML!");
}

std::string OpenSystemReport(const std::string& ip, const std::string& type) {
  if (type != "pdf" && type != "xml" && type != "csv") return "The report type must be pdf, xml or csv";
  DhcpClientEntry e;
  // An empty serial number cannot name a report, so it counts as not found.
  if (!CopyClient(ip, e) || e.serial_number.empty()) return NotFound("Unable to locate System Report!");
  for (const std::string& folder : MonthFolders("reports")) {
    std::string report = FindNewestReportOf(folder, e.serial_number, "." + type);
    if (!report.empty()) {
      GetConsole().OpenDocument(report);
      return "";
    }
  }
  return NotFound("Unable to locate System Report!");
}
