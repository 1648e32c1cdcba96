#include "monitor/slot_actions.h"

#include "foundation/log.h"
#include "foundation/path_template.h"
#include "foundation/text_helpers.h"
#include "netboot/dhcp_server.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// This month's folder and the previous month's, with the previous month's own year.
std::vector<std::string> MonthFolders(const std::string& base) {
  SetTemplateDate(0, 0);
  return {ExpandTemplate(base + "\\<YEAR>\\<MONTH_STR>"), ExpandTemplate(base + "\\<YEAR_PREV>\\<MONTH_STR_PREV>")};
}

bool CopyClient(const std::string& ip, DhcpClientEntry& entry) {
  int server = -1, index = -1;
  return FindClientByAddressText(ip, server, index) && GetDhcpServer(server).Pool().CopyEntry(index, entry);
}

bool EndsWithIgnoreCase(const std::string& name, const std::string& end) {
  return name.size() >= end.size() && fs::EqualsIgnoreCase(name.substr(name.size() - end.size()), end);
}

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
  if (!CopyClient(ip, e) || e.serial_number.empty()) return NotFound("Unable to locate System Report!");
  const std::string serial = LowerCase(e.serial_number);
  for (const std::string& folder : MonthFolders("reports")) {
    const std::string resolved = fs::Resolve(folder);
    for (const std::string& name : fs::ListSorted(resolved)) {
      if (LowerCase(name).find(serial) != std::string::npos && EndsWithIgnoreCase(name, "." + type)) {
        GetConsole().OpenDocument(resolved + "/" + name);
        return "";
      }
    }
  }
  return NotFound("Unable to locate System Report!");
}
