// A report collection: the systems of one report, label or export job with their device
// records and notes. Element 0 of `systems` is the summary of the whole collection. Each
// collection owns its records and its note table; nothing is shared between collections,
// so one job freeing its collection never touches another's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/report_records.h"
#include "reports/system_xml.h"

constexpr int kMaxSystems = 14999;

struct Note {
  int kind = 0;  // 1 warning about the log, 2 method and plan, 5 erasure rule
  std::string text;
};

struct ReportCollection {
  ReportCollection();
  std::vector<std::unique_ptr<report_system_struct>> systems;  // [0] is the summary
  std::vector<std::unique_ptr<report_device_struct>> devices;  // every device of the job
  std::vector<Note> notes;
  SystemXmlOptions xml_options;
  bool log_xml_errors = false;  // "SystemXML load errror" lines in the server log
};

// Finds or creates the system of `xml_name` (reading "<folder>/<xml_name>" on creation
// unless the folder is empty), attaches `dev` (may be null) and merges its result and start
// time. Returns the system's index; -1 when the collection is full; 0 with no collection.
int AddSystemInfo(ReportCollection* collection, std::unique_ptr<report_device_struct> dev,
                  bool add_to_summary, const std::string& folder, const std::string& xml_name,
                  int64_t start_time, int result_code);

// Stores `text` once per collection and makes `dev` (may be null) refer to it (at most 25
// references; more are ignored). Returns the note's index, or -1 with no collection.
int AddNote(ReportCollection* collection, report_device_struct* dev, const std::string& text,
            int kind);

// Reads, verifies and adds one device log with its system XML from the log's own folder.
// `unfinished` takes only logs without results. Returns the system index, or -1 when the
// log is not taken (unreadable, ".elog", not a finished/unfinished log as asked, full).
int LoadDriveLog(ReportCollection* collection, const std::string& path, bool add_to_summary,
                 bool unfinished = false);

// Releases every system, device record and note; the collection is empty again.
void FreeCollection(ReportCollection* collection);
