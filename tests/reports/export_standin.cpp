// Stands in for the system export until it is merged: the XML styles are written with the
// system-information writer so that tests can read results back; other styles get a line.
#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/system_export.h"
#include "reports/system_xml_writer.h"

bool Export_BIOS_Information(const ReportCollection* collection, int index, const std::string& path,
                             const std::string&, bool, int style, int selector) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) fs::CreateDirectories(path.substr(0, slash));
  std::string text = style == kExportXml ? FormatSystemXml(*collection->systems[static_cast<size_t>(index)], "")
                                         : FormatText("style %d selector %d\n", style, selector);
  return fs::SaveText(path, text);
}
