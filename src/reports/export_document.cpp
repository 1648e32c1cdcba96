// Export_BIOS_Information: the document order of the system-information export and the
// writing of its file.
#include <cstdio>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "reports/cert_hash.h"
#include "reports/export_parts.h"

namespace {

// A hash supplied in the options is used as is. Otherwise, if either date or time is missing, both
// are replaced by the current date and time.
std::string TestingHash(const ExportOptions& options) {
  if (!options.testing_hash.empty()) return options.testing_hash;
  std::string date = options.date, time = options.time;
  if (date.empty() || time.empty()) GetDateTimeText(time, date);
  size_t last = time.rfind(':');
  // The cut removes the last colon and the character before it: "12:34:56" becomes "12:3", so the
  // hash changes only every ten minutes. A time without a colon, or with one only at the start, is
  // used whole.
  std::string cut = last == std::string::npos || last == 0 ? time : time.substr(0, last - 1);
  std::string hash;
  ComputeShortHash(FormatText("%s %s %s", date.c_str(), OwnSystem().serial_number.c_str(), cut.c_str()), &hash);
  return hash;
}

// kOwnSystem returns the machine's own record even without a collection. kChromebookSystem maps to
// index 0, and out-of-range indexes give null. `own` is set before any return.
const report_system_struct* SystemAt(const ReportCollection* collection, int index, bool& own) {
  own = index == kOwnSystem;
  if (own) return &OwnSystem();
  if (collection == nullptr) return nullptr;
  if (index == kChromebookSystem) index = 0;
  if (index < 0 || static_cast<size_t>(index) >= collection->systems.size()) return nullptr;
  return collection->systems[static_cast<size_t>(index)].get();
}

bool AppendFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and success needs both a full write and a clean
  // close.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

// True as soon as any of the eight system or motherboard prices is nonzero.
bool HasSystemPrices(const report_system_struct& s) {
  for (double price : {s.price_high, s.price_low, s.price_average, s.price_auction, s.mb_price_high, s.mb_price_low,
                       s.mb_price_average, s.mb_price_auction}) {
    if (price != 0) return true;
  }
  return false;
}

std::string FormatSystemDocument(const report_system_struct& sys, bool own, const std::string& note, int style,
                                 int selector, const ExportOptions& options) {
  std::string group_note = note;
  // The group note is dropped for the ERP selector or the "Makor" note. Selectors other than the
  // ERP template only add a log line.
  if (selector == kSelectorErp || note == "Makor") {
    group_note.clear();
  } else if (selector != kSelectorErpTemplate) {
    WriteLog("Other type\n", 0);
  }
  // The components style builds its whole document separately, without the SYSINFO sections or a
  // HASHES block.
  if (style == kExportComponents) return Makor_Export_BIOS_Information(sys, group_note, selector, options);
  ExportWriter w(style);
  w.DocumentStart();
  w.SectionStart("SYSINFO");
  w.SectionStart("SYSTEM INVENTORY");
  WriteLog("Begin System Inventory\n", 0);
  WriteInventory(w, sys, own, group_note, selector, options);
  w.SectionEnd("SYSTEM INVENTORY");
  WriteLog("\nEnd System Inventory\n", 0);
  // HTML output leaves out the test blocks; extra sections still follow the inventory, in the
  // order given.
  if (!w.html()) WriteTestBlocks(w, sys);
  for (const XmlSection& section : options.extra_sections) {
    w.SectionStart(section.name);
    for (const auto& [name, value] : section.fields) w.Field(name, value);
    w.SectionEnd(section.name);
  }
  w.SectionStart("HASHES");
  w.Field("TESTING_HASH", TestingHash(options), 24);
  w.SectionEnd("HASHES");
  w.SectionEnd("SYSINFO");
  w.DocumentEnd();
  return w.text();
}

// An unknown system gives an empty string, and default export options are used.
std::string FormatBiosInformation(const ReportCollection* collection, int index, const std::string& note, int style,
                                  int selector) {
  bool own = false;
  const report_system_struct* sys = SystemAt(collection, index, own);
  if (sys == nullptr) return std::string();
  return FormatSystemDocument(*sys, own, note, style, selector, ExportOptions());
}

bool Export_BIOS_Information(const ReportCollection* collection, int index, const std::string& path,
                             const std::string& note, bool truncate, int style, int selector,
                             const ExportOptions& options) {
  bool own = false;
  const report_system_struct* sys = SystemAt(collection, index, own);
  if (sys == nullptr) {
    WriteLogF(0, "Export_BIOS_Information: no system %d for %s\n", index, path.c_str());
    return false;
  }
  // Line endings become CRLF before writing. The parent directory is created when the resolved
  // path has a slash past its first character.
  std::string bytes = fs::ToCrLf(FormatSystemDocument(*sys, own, note, style, selector, options));
  std::string file = fs::Resolve(path);
  size_t slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0) fs::CreateDirectories(file.substr(0, slash));
  // Truncate replaces the file; otherwise the document is appended to whatever the file already
  // holds.
  bool written = truncate ? fs::SaveFile(file, bytes) : AppendFile(file, bytes);
  if (!written) WriteLogF(0, "Export_BIOS_Information: can not write %s\n", path.c_str());
  return written;
}

// Same export with default options.
bool Export_BIOS_Information(const ReportCollection* collection, int index, const std::string& path,
                             const std::string& note, bool truncate, int style, int selector) {
  return Export_BIOS_Information(collection, index, path, note, truncate, style, selector, ExportOptions());
}

// The serial goes through CleanNamePart before being put between the prefix and ".xml".
std::string ExportFileName(const std::string& prefix, const std::string& serial) {
  return prefix + fs::CleanNamePart(serial) + ".xml";
}
