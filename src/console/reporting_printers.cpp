/*
 * Offers the printer and label-template settings of the server settings as choice fields and saves
 * any change at once. The printer names are cached under printers_mutex: the first PrinterNames
 * call fills the cache, and RefreshPrinterList fills it again on request. kSettings ties each
 * field key to its ServerSettings member and tells whether it chooses among printers or label
 * template files. A "set" maps the chosen position back to a name through ChosenEntry, built from
 * the same names as the field, and then stores and saves it.
 */
#include "console/reporting_printers.h"

#include <mutex>

#include "console/reporting_fields.h"
#include "foundation/server_settings.h"
#include "platform/printing.h"

namespace {

constexpr const char* kPrintersGroup = "Printers and Label Templates in Use";

std::mutex printers_mutex;
bool printers_listed = false;
std::vector<std::string> printers;

// The lock is released before RefreshPrinterList, which takes it itself. Two first callers may
// both list the printers, and the later list is the one kept. Callers get a copy of the cached
// list.
std::vector<std::string> PrinterNames() {
  {
    std::lock_guard<std::mutex> lock(printers_mutex);
    if (printers_listed) return printers;
  }
  RefreshPrinterList();
  std::lock_guard<std::mutex> lock(printers_mutex);
  return printers;
}

// One setting of the local settings file and the names it is chosen among.
struct ChoiceSetting {
  const char* key;
  const char* label;
  std::string ServerSettings::*member;
  bool printer;  // a CUPS queue, else a label template
  const char* tooltip;
};
const ChoiceSetting kSettings[] = {
    {"page_printer", "Report printer", &ServerSettings::page_printer, true, "The printer reports are printed on"},
    {"label_printer", "Label printer", &ServerSettings::label_printer, true, "The printer labels are printed on"},
    {"label_drive", "Drive label", &ServerSettings::label_drive, false, "The label template of erased drives"},
    {"label_system", "System label", &ServerSettings::label_system, false, "The label template of processed systems"},
    {"label_component", "Component label", &ServerSettings::label_component, false,
     "The label template of batteries, CPUs and memory"},
};

constexpr const char* kNone = "(none)";

// Printer settings choose among the cached queue names; the others choose among the label template
// files.
std::vector<std::string> Names(const ChoiceSetting& s) {
  return s.printer ? PrinterNames() : TemplateFiles(TemplateKind::kLabel);
}

}  // namespace

void RefreshPrinterList() {
  std::vector<std::string> names;
  for (const PrinterInfo& p : ListPrinters()) names.push_back(p.name);
  std::lock_guard<std::mutex> lock(printers_mutex);
  printers = std::move(names);
  printers_listed = true;
}

void AddPrinterFields(std::vector<PanelField>& fields) {
  const ServerSettings settings = GetServerSettings();
  for (const ChoiceSetting& s : kSettings) {
    fields.push_back(ChoiceField(s.key, s.label, kPrintersGroup, Names(s), settings.*s.member, kNone, s.tooltip));
  }
  fields.push_back(ButtonField("printers_refresh", "Refresh Printers", kPrintersGroup,
                               "Asks the print server again for its printers"));
}

std::optional<std::string> PrinterCommand(const std::string& command, const PanelArgs& args) {
  if (command == "run" && PanelArg(args, "button") == "printers_refresh") {
    RefreshPrinterList();
    return std::string();
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  for (const ChoiceSetting& s : kSettings) {
    if (key != s.key) continue;
    std::string chosen;
    // The entries are rebuilt from the same names and current value as the field, so the chosen
    // position names the same entry. Position 0 is "(none)", which gives an empty name.
    if (!ChosenEntry(Names(s), GetServerSettings().*s.member, kNone, PanelArg(args, "value"), chosen)) {
      return std::string("No such choice.");
    }
    // The settings file quotes its values: a name it cannot hold is not taken.
    if (!QuotableText(chosen)) return std::string("The name " + chosen + " cannot be kept in the settings.");
    // The setting is updated in memory first, then the whole settings file is written.
    UpdateServerSettings([&](ServerSettings& st) { st.*s.member = chosen; });
    SaveHBServerINI();
    return std::string();
  }
  return std::nullopt;
}
