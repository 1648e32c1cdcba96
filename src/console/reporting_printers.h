// The printer and label-template choices of the reporting panel: PAGE_PRINTER and
// LABEL_PRINTER among the queues CUPS offers, and the label templates in use for drives,
// systems and components, each saved at once into config/HBServer_local.ini.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/panels.h"

void AddPrinterFields(std::vector<PanelField>& fields);
// "" done, else the reason nothing changed; nullopt when the command is not one of these.
std::optional<std::string> PrinterCommand(const std::string& command, const PanelArgs& args);
// Asks CUPS for its queues again (the list is kept between panel views).
void RefreshPrinterList();
