/*
 * Builds report collections from device logs. LoadDriveLog reads and verifies one log into a
 * device record, AddNote stores each note text once per collection, and AddSystemInfo finds or
 * creates the system named by the serial in the system XML file name and attaches the device to
 * it. Slot 0 of systems is the summary: the constructor and FreeCollection both recreate it, and
 * the first real system's values are copied into it. The devices vector owns every device record,
 * while the systems and the summary hold only raw pointers to them, so those pointers stay valid
 * until FreeCollection.
 */
#include "reports/report_collection.h"

#include <algorithm>
#include <new>

#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "reports/drive_log.h"
#include "reports/log_scan.h"
#include "reports/log_text.h"
#include "reports/log_verify.h"

namespace {

// "sysinfo_ABC.bak.xml" and "sysinfo_ABC.xml" both name system "ABC".
std::string SystemSerialFromXmlName(const std::string& name) {
  // Takes the text after the first underscore up to the next dot. For "sysinfo_ABC.bak.xml" the
  // underscore is at 7, so start is 8, the dot is at 11, and the result is "ABC". A name with no
  // underscore starts at 0.
  size_t underscore = name.find('_');
  size_t start = underscore == std::string::npos ? 0 : underscore + 1;
  size_t dot = name.find('.', start);
  return KeepWidth(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start), 32);
}

// `index` is the new system's place, which is also the count of systems with it.
void ReadSystemFile(const ReportCollection& c, report_system_struct& sys, const std::string& folder,
                    const std::string& xml_name, int index) {
  // Only the XML name passes through CleanNamePart before the join; the folder is used as given.
  std::string path = folder + "/" + fs::CleanNamePart(xml_name);
  sys.xml_path = KeepWidth(path, 260);
  std::string xml;
  bool readable = ReadLogText(path, xml);
  // An unreadable file still names the system Unknown/Unknown. An empty file, or one holding the
  // BIOS error text, leaves the record's defaults untouched.
  if (!readable) {
    sys.manufacturer = "Unknown";
    sys.product_name = "Unknown";
  }
  if (!readable || xml.empty() || xml.find("Format_BIOS_Data: Bad type") != std::string::npos) {
    if (c.log_xml_errors) {
      WriteLogF(0, "SystemXML load errror (%d/%d): %s\n", index, index, path.c_str());
    }
    return;
  }
  // Only a readable, non-empty file without the BIOS error text reaches the XML and testing-status
  // parsers.
  ReadSystemXml(xml, sys, c.xml_options);
  LoadTestingStatus(xml, sys.testing);
}

std::string DateTextOf(int64_t seconds) {
  // tm_mon counts from 0 and tm_year from 1900, hence the corrections. The text reads
  // month/day/year.
  std::tm t = LocalTime(static_cast<std::time_t>(seconds));
  return FormatText("%02d/%02d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
}

// A start time of -1 (an unreadable date) never hides the real dates of other devices.
void MergeStart(report_system_struct& sys, int64_t start) {
  // The earliest non-negative start wins. With 500 stored, 400 replaces it and 600 is ignored. A
  // -1 sets the placeholder date only while no real start has been seen.
  if (start >= 0 && (sys.start_seconds < 0 || start < sys.start_seconds)) {
    sys.start_seconds = start;
    sys.date_text = DateTextOf(start);
  } else if (start < 0 && sys.start_seconds < 0) {
    sys.date_text = "1/1/1970";
  }
}

}  // namespace

// Every collection begins with the summary at index 0, so real systems start at 1.
ReportCollection::ReportCollection() {
  systems.push_back(std::make_unique<report_system_struct>());
}

int AddSystemInfo(ReportCollection* c, std::unique_ptr<report_device_struct> dev,
                  bool add_to_summary, const std::string& folder, const std::string& xml_name,
                  int64_t start_time, int result_code) {
  // A null collection returns 0, which is also the summary's index.
  if (c == nullptr) {
    WriteLog("Bad report_system_struct passed to AddSystemInfo()\n", 0);
    return 0;
  }
  try {
    std::string serial = SystemSerialFromXmlName(xml_name);
    int index = -1;
    // The search starts at 1, so the summary slot is never taken as a matching system.
    for (size_t i = 1; i < c->systems.size(); ++i) {
      if (c->systems[i]->serial == serial) {
        index = static_cast<int>(i);
        break;
      }
    }
    bool created = index < 0;
    if (created) {
      // kMaxSystems counts real systems and leaves out the summary. With 14999 already present, a
      // new serial returns -1 and the device record is destroyed with dev.
      if (static_cast<int>(c->systems.size()) - 1 >= kMaxSystems) return -1;
      auto sys = std::make_unique<report_system_struct>();
      sys->serial = serial;
      // The new system's index is the position it will take once pushed.
      index = static_cast<int>(c->systems.size());
      if (!folder.empty()) ReadSystemFile(*c, *sys, folder, xml_name, index);
      // Result code 1 gives PASSED, 2 gives FAILED, and any other code gives Unknown.
      sys->result_text = result_code == 1 ? "PASSED" : result_code == 2 ? "FAILED" : "Unknown";
      c->systems.push_back(std::move(sys));
    } else {
      report_system_struct& sys = *c->systems[index];
      // A later device that disagrees with a PASSED or FAILED system turns it Mixed. Unknown and
      // Mixed stay as they are.
      if ((sys.result_text == "PASSED" && result_code == 2) ||
          (sys.result_text == "FAILED" && result_code == 1)) {
        sys.result_text = "Mixed";
      }
    }

    report_system_struct& sys = *c->systems[index];
    report_system_struct& summary = *c->systems[0];
    // Pointers are taken before the move into devices, which then owns the record. A null dev
    // still merges its start time.
    if (dev != nullptr) {
      dev->system_index = index;
      dev->system = &sys;
      sys.devices.push_back(dev.get());
      if (add_to_summary) summary.devices.push_back(dev.get());
      c->devices.push_back(std::move(dev));
    }
    MergeStart(sys, start_time);
    // systems.size() is 2 only when the first real system has just been created, so later systems
    // never change the summary's values.
    if (created && c->systems.size() == 2) {
      // Values only: the summary keeps its own serial and its own list of devices.
      std::vector<report_device_struct*> devices = std::move(summary.devices);
      std::string own_serial = summary.serial;
      summary = sys;
      summary.devices = std::move(devices);
      summary.serial = own_serial;
    }
    return index;
  } catch (const std::bad_alloc&) {
    WriteLog("Could not malloc memory to hold report data\n", 0);
    return -1;
  }
}

int AddNote(ReportCollection* c, report_device_struct* dev, const std::string& text, int kind) {
  if (c == nullptr) {
    WriteLog("No system report structure passed in for note\n", 0);
    return -1;
  }
  int index = -1;
  // Notes match by text alone. A repeated text with another kind reuses the first note and keeps
  // that note's kind.
  for (size_t i = 0; i < c->notes.size(); ++i) {
    if (c->notes[i].text == text) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) {
    try {
      c->notes.push_back({kind, text});
    } catch (const std::bad_alloc&) {
      WriteLog("Could not allocate more note memory\n", 0);
      return -1;
    }
    index = static_cast<int>(c->notes.size()) - 1;
  }
  if (dev != nullptr) {
    // dev->notes is a fixed array of kMaxDeviceNotes indices, with -1 marking free slots. A note
    // already referenced is not added twice. When no slot is free the reference is dropped, but
    // the index is still returned.
    int* end = dev->notes + kMaxDeviceNotes;
    if (std::find(dev->notes, end, index) == end) {
      int* free_slot = std::find(dev->notes, end, -1);
      if (free_slot != end) *free_slot = index;
    }
  }
  return index;
}

int LoadDriveLog(ReportCollection* c, const std::string& path, bool add_to_summary,
                 bool unfinished) {
  // Paths that IsElogPath accepts are refused before anything is read.
  if (c == nullptr || IsElogPath(path)) return -1;
  std::string text;
  std::unique_ptr<report_device_struct> dev;
  try {
    if (!ReadLogText(path, text)) return -1;
    dev = std::make_unique<report_device_struct>();
  } catch (const std::bad_alloc&) {
    WriteLog("Could not malloc memory to read log file\n", 0);
    return -1;
  }
  dev->log_path = KeepWidth(path, 260);
  std::vector<LogNote> notes;
  // On a parse failure the device record is dropped and nothing is added to the collection.
  if (!ParseDriveLog(text, unfinished, *dev, notes)) return -1;
  LogVerdict verdict = VerifyDeviceLog(text, *dev);
  for (const LogNote& note : notes) {
    int index = AddNote(c, dev.get(), note.text, note.kind);
    // The plan note's index is kept on the device apart from its note list.
    if (note.plan) dev->plan_note = index;
  }
  // A mismatch adds both the tamper note and the not-certified note. Any verdict other than
  // certified adds the second.
  if (verdict == LogVerdict::kMismatch) AddNote(c, dev.get(), kTamperNote, kNoteWarning);
  if (verdict != LogVerdict::kCertified) AddNote(c, dev.get(), kNotCertifiedNote, kNoteWarning);

  size_t slash = path.find_last_of("/\\");
  // The system XML is looked for beside the log: "logs/d1.log" gives folder "logs", and a bare
  // "d1.log" gives ".".
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string xml_name = dev->system_info_file;
  int64_t start = dev->start_seconds;
  // Any result code other than 1 is passed as 2, so a system created here starts as PASSED or
  // FAILED.
  int code = dev->result_code == 1 ? 1 : 2;
  return AddSystemInfo(c, std::move(dev), add_to_summary, folder, xml_name, start, code);
}

void FreeCollection(ReportCollection* c) {
  if (c == nullptr) return;
  // The systems and the summary hold only raw pointers into devices, which owns the records.
  c->systems.clear();
  c->devices.clear();
  c->notes.clear();
  // The summary slot is restored so the collection is ready for AddSystemInfo again.
  c->systems.push_back(std::make_unique<report_system_struct>());
}
