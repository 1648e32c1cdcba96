// The parts of the system-information document, shared by its styles: the inventory, the
// device entries and drives, the test blocks.
#pragma once

#include <string>

#include "reports/export_writer.h"
#include "reports/report_records.h"
#include "reports/system_export.h"

// "14.2.0b": this server's version as the documents print it.
std::string ExportVersionText();
// FormatCapacity of the sum over the system's drives of block size times number of blocks.
std::string SystemStorageCapacity(const report_system_struct& s);
// An erasure's duration as "HH:MM".
std::string ErasureDurationText(double hours);
// A user field's prompt as a name: for "<PROMPT..." and "<FILE..." the text between the
// first ":" and the following ">".
std::string PromptName(const std::string& prompt);

void WriteInventory(ExportWriter& w, const report_system_struct& s, bool own, const std::string& note, int selector,
                    const ExportOptions& options);
// The pricing group of that name ("System Pricing", "Motherboard Pricing").
void WritePricing(ExportWriter& w, const char* group, double high, double low, double average, double auction);
// "System Condition": the grade and every answered entry.
void WriteCondition(ExportWriter& w, const TestingStatus& t);
// "Pictures": "Picture_%d" from 1.
void WritePictures(ExportWriter& w, const TestingStatus& t);
// The fields of a processor (code 1) or memory (2) entry after its quantity.
void WriteComponentFields(ExportWriter& w, const Component& c);
// The fields a battery entry and a components "Battery" item share.
void WriteBatteryFields(ExportWriter& w, const Battery& b);
// The "Devices" group: one entry per component of codes 1 to 39 but 18.
void WriteDevices(ExportWriter& w, const report_system_struct& s);
// "StorageCount" and one "Storage" entry per drive.
void WriteDrives(ExportWriter& w, const report_system_struct& s, const ExportOptions& options);
// The drive fields of one "Storage" entry or components "Drive" item; `all` adds the
// fields only the plain document has (form factor, flex fields, grades, switch data).
void WriteDriveFields(ExportWriter& w, const report_device_struct& d, bool all);
// The test blocks, as sections (in components style as "components" groups).
void WriteTestBlocks(ExportWriter& w, const report_system_struct& s);
