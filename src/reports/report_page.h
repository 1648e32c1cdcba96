// The page engine of certificates and reports: one drawing of a report template on cairo
// pages, in the order the editor's preview shows, used for the preview (sample values) and
// for the PDF files the report generator writes (real values).
#pragma once

#include <string>
#include <vector>

#include "reports/report_collection.h"
#include "reports/report_fields.h"
#include "reports/report_template.h"

// What to draw: the systems (indexes into the collection, never 0, the summary) and, for
// device scopes, their devices. An empty `systems` draws every system of the collection.
struct ReportScope {
  std::vector<int> systems;
  std::string doc_id;  // the document identifier printed in the header
  ReportMoment moment;
};

// Writes the report as a PDF file at `path` (written whole; the caller renames). False with
// a reason in `error` when it cannot be written.
bool WriteReportPdf(const ReportTemplate& t, const ReportCollection& collection, const ReportScope& scope,
                    const std::string& path, std::string& error);

// The preview page of `t` with the fixed sample values, as PNG bytes `width_px` wide.
std::string RenderReportPreviewPng(const ReportTemplate& t, int width_px);
