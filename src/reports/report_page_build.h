// Turns a report template and the records of a collection into the documents the page
// drawer draws, in the preview's order (type 5 in the order of its rows).
#pragma once

#include <string>
#include <vector>

#include "reports/report_collection.h"
#include "reports/report_fields.h"
#include "reports/report_page_items.h"
#include "reports/report_template.h"

struct PageContext {
  bool preview = false;  // fixed sample values instead of the records' values
  std::string doc_id;
  ReportMoment moment;
};

// The systems (indexes into `c.systems`) of the report; `systems` empty takes every one.
std::vector<PageDocument> BuildDocuments(const ReportTemplate& t, const ReportCollection& c,
                                         const std::vector<int>& systems, const PageContext& ctx);

// ---- steps of the build, one file each ----

// The devices and systems one document shows.
struct PageSubject {
  std::vector<const report_system_struct*> systems;
  std::vector<const report_device_struct*> devices;  // of those systems, in their order
};

// The field rows of `t` ("<DEVICE_FIELD>", "<SYSTEM_FIELD>", "<SYSTEST_FIELD>") as a table
// (types 0 and 2) or as list entries (the other types), appended to `out`.
void AddFieldRows(const ReportTemplate& t, const PageSubject& s, const PageContext& ctx, std::vector<PageItem>& out);
// The value a field row shows for a device and its system.
std::string FieldRowValue(const std::string& field, const report_device_struct* dev,
                          const report_system_struct* sys, const PageContext& ctx);

// "Erasure Results Summary" for the statistics variant named by `variant`: of the
// document's devices, or with an "_ALL" variant of every device of the collection.
PageTable ErasureStatistics(const std::string& variant, const std::vector<const report_device_struct*>& devices);

// The condition and testing sections of system reports.
void AddSystemTesting(const report_system_struct& sys, std::vector<PageItem>& out);
// "Processing Information", "System Information", "Devices".
void AddProcessingInfo(const report_system_struct& sys, std::vector<PageItem>& out);
void AddSystemInformation(const report_system_struct& sys, std::vector<PageItem>& out);
void AddOtherDevices(const report_system_struct& sys, std::vector<PageItem>& out);
// The foot box of a document from the notes of its devices.
PageItem FootBox(const ReportCollection& c, const std::vector<const report_device_struct*>& devices);

// The preview's sample collection: one system with `devices` sample devices and the
// sample notes.
void FillSampleCollection(ReportCollection& c, int devices);
