/*
 * Applies a client's settings-form record to the list view table. ListViewAddSystem and
 * ListViewAddDrive both parse the record with ReadSections; the system step finds the row by
 * serial, then by MAC, or appends an unexpected row, and returns its index. The disk step takes
 * that index, merges each DISK_n section into the row's disks and recomputes progress, state and
 * status in Settle. Reported texts overwrite stored ones only when they are non-empty.
 * TakeListViewCommand hands a row's queued command out and clears it.
 */
#include "monitor/listview_match.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <map>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "netboot/net_text.h"
#include "platform/fs.h"

namespace {

using Section = std::map<std::string, std::string>;
using Sections = std::map<std::string, Section>;

// The record's sections and their "KEY = value" lines, keys matched whole: a disk model such
// as "WD SN850" must not be read as the disk's SN.
Sections ReadSections(const std::string& text) {
  // Lines split at LF and are trimmed. A header needs at least one character between the brackets,
  // so "[]" is not one, and a repeated header reopens the same section. Lines before any header
  // and lines without "=" are dropped; one pair of enclosing quotes is taken off a value.
  Sections sections;
  Section* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimWhiteSpace(text.substr(start, end - start));
    start = end + 1;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = &sections[line.substr(1, line.size() - 2)];
      continue;
    }
    size_t equals = line.find('=');
    if (current == nullptr || equals == std::string::npos) continue;
    std::string value = TrimWhiteSpace(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = TrimWhiteSpace(value.substr(1, value.size() - 2));
    // emplace never overwrites, so the first occurrence of a key within a section wins over later
    // ones.
    current->emplace(TrimWhiteSpace(line.substr(0, equals)), value);
  }
  return sections;
}

// A reported value replaces the stored one only when it says something.
void Take(std::string& field, const Section& section, const char* key, size_t capacity) {
  // A missing or empty key leaves the field as it was.
  auto it = section.find(key);
  if (it != section.end() && !it->second.empty()) field = CutText(it->second, capacity);
}

int Number(const Section& section, const char* key) {
  auto it = section.find(key);
  // A missing key or non-numeric text gives 0.
  return it == section.end() ? 0 : std::atoi(it->second.c_str());
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Caps the COUNT of [DISKS], so at most DISK_0 to DISK_63 are looked at.
constexpr int kMaxDisks = 64;

// With a serial, the first disk with that serial matches whatever its index; without one, only a
// serial-less disk at the same index matches.
ListViewDisk* FindDisk(ExpectedSystem& s, const std::string& serial, int index) {
  for (ListViewDisk& d : s.disks) {
    if (serial.empty() ? (TrimWhiteSpace(d.serial).empty() && d.index == index) : SameSerial(d.serial, serial)) return &d;
  }
  return nullptr;
}

void Settle(ExpectedSystem& s) {
  // Starts at kListViewNoDisk so that a system without disks keeps it, which ListViewCell shows as
  // an empty cell.
  s.lowest_progress = kListViewNoDisk;
  bool failed = false, running = false;
  for (ListViewDisk& d : s.disks) {
    int percent = ListViewDiskPercent(d);
    s.lowest_progress = std::min(s.lowest_progress, percent);
    failed = failed || Contains(d.status, "Failed!");
    running = running || (percent >= 1 && percent <= 99);
  }
  // State 3 when any disk status holds "Failed!", else 1 when any disk is at 1 to 99 percent, else
  // 0.
  s.state = failed ? 3 : running ? 1 : 0;
  // Only listed systems get a status here: kStatusCorrect when the counts agree, such as 4
  // reported of 4 expected, else kStatusIncorrectDisks; unexpected rows keep theirs.
  if (!s.unexpected) s.status = s.reported_disks == s.expected_disks ? kStatusCorrect : kStatusIncorrectDisks;
}

}  // namespace

int ListViewDiskPercent(const ListViewDisk& d) {
  // Only a 0 reading becomes 100: 0 with "Failed!" gives 100, while 40 with "Failed!" stays 40.
  if (d.percent == 0 && (Contains(d.status, "Passed!") || Contains(d.status, "Failed!"))) return 100;
  return d.percent;
}

bool ListViewRecordHas(const std::string& record, const char* section) {
  // Parses the whole record; the name must match the header text exactly, case included.
  return ReadSections(record).count(section) != 0;
}

std::string NormalisedMac(const std::string& mac) {
  std::string out;
  for (char c : mac) {
    // "aa-bb:cc.dd ee ff" becomes "AABBCCDDEEFF", so the CSV and the client may write MACs with
    // different separators.
    if (c == ':' || c == '-' || c == '.' || std::isspace(static_cast<unsigned char>(c))) continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool SameSerial(const std::string& a, const std::string& b) {
  // A serial that is empty after trimming never matches, not even another empty one, so blank
  // serials cannot pair rows.
  std::string ta = TrimWhiteSpace(a), tb = TrimWhiteSpace(b);
  return !ta.empty() && fs::EqualsIgnoreCase(ta, tb);
}

int FindListViewSystem(const ListViewTable& table, const std::string& serial, const std::string& mac) {
  // Every row is tried by serial before any row by MAC, so a serial match on a later row wins over
  // a MAC match on an earlier one.
  for (size_t i = 0; i < table.systems.size(); ++i) {
    if (SameSerial(table.systems[i].serial, serial)) return static_cast<int>(i);
  }
  std::string wanted = NormalisedMac(mac);
  // A MAC that is empty once normalised returns -1 without comparing, so blank MACs never pair
  // rows.
  if (wanted.empty()) return -1;
  for (size_t i = 0; i < table.systems.size(); ++i) {
    if (NormalisedMac(table.systems[i].mac) == wanted) return static_cast<int>(i);
  }
  return -1;
}

int ListViewAddSystem(ListViewTable& table, const std::string& buffer, const std::string& key) {
  Sections sections = ReadSections(buffer);
  auto found = sections.find("SYSTEM");
  if (found == sections.end()) {
    WriteLog("Bad ini buffer for ListViewAddSystem\n", 0);
    return -1;
  }
  const Section& section = found->second;
  ExpectedSystem r;
  Take(r.manufacturer, section, "MFG", kListViewShortText);
  Take(r.model, section, "MODEL", kListViewShortText);
  Take(r.serial, section, "SN", kListViewShortText);
  Take(r.mac, section, "MAC", kListViewShortText);
  Take(r.type, section, "TYPE", kListViewShortText);
  Take(r.status, section, "STATUS", kListViewShortText);
  Take(r.ip, section, "IP", kListViewShortText);
  // Without an SN the generic buffer's key (the client's serial) finds the system; it names
  // only a new one.
  std::string serial = TrimWhiteSpace(r.serial).empty() ? CutText(TrimWhiteSpace(key), kListViewShortText) : r.serial;

  int index = FindListViewSystem(table, serial, r.mac);
  // A new row gets the looked-up serial and kStatusUnexpected whatever STATUS the client sent;
  // unexpected stays set, so later records never replace that status.
  if (index < 0) {
    r.serial = serial;
    r.status = kStatusUnexpected;
    r.unexpected = true;
    table.systems.push_back(std::move(r));
    return static_cast<int>(table.systems.size() - 1);
  }
  ExpectedSystem& s = table.systems[static_cast<size_t>(index)];
  // Only non-empty reported values overwrite. Serial is among them, so a row found by MAC takes
  // the client's SN when one was sent.
  for (auto field : {&ExpectedSystem::manufacturer, &ExpectedSystem::model, &ExpectedSystem::serial,
                     &ExpectedSystem::mac, &ExpectedSystem::type, &ExpectedSystem::ip}) {
    if (!(r.*field).empty()) s.*field = r.*field;
  }
  // The client's STATUS applies only to listed rows, and the next ListViewAddDrive replaces it
  // through Settle.
  if (!r.status.empty() && !s.unexpected) s.status = r.status;
  return index;
}

void ListViewAddDrive(ListViewTable& table, const std::string& buffer, int index) {
  Sections sections = ReadSections(buffer);
  auto disks = sections.find("DISKS");
  // An index out of range, such as -1 from ListViewAddSystem, is logged the same way as a missing
  // [DISKS].
  if (disks == sections.end() || index < 0 || index >= static_cast<int>(table.systems.size())) {
    WriteLog("Bad ini buffer for ListViewAddDrive\n", 0);
    return;
  }
  ExpectedSystem& s = table.systems[static_cast<size_t>(index)];
  // A COUNT of 0 or less reads no disk, and a missing DISK_n section is skipped rather than
  // refused.
  int count = std::min(Number(disks->second, "COUNT"), kMaxDisks);
  for (int i = 0; i < count; ++i) {
    auto found = sections.find(FormatText("DISK_%d", i));
    if (found == sections.end()) continue;
    const Section& section = found->second;
    ListViewDisk r;
    r.index = i;
    Take(r.manufacturer, section, "MFG", kListViewShortText);
    Take(r.model, section, "MODEL", kListViewShortText);
    Take(r.serial, section, "SN", kListViewLongText);
    Take(r.capacity, section, "CAPACITY", kListViewLongText);
    Take(r.type, section, "TYPE", kListViewLongText);
    Take(r.method, section, "METHOD", kListViewLongText);
    Take(r.status, section, "STATUS", kListViewLongText);
    Take(r.speed, section, "SPEED", kListViewShortText);
    Take(r.elapsed, section, "ELAPSED", kListViewShortText);
    Take(r.remaining, section, "REMAINING", kListViewLongText);
    // PERCENT is clamped: 150 becomes 100 and -5 becomes 0.
    r.percent = std::clamp(Number(section, "PERCENT"), 0, 100);

    ListViewDisk* d = FindDisk(s, TrimWhiteSpace(r.serial), i);
    // A new disk raises reported_disks and the table's discovered_drives once; a known disk is
    // updated in place and counts again nowhere.
    if (d == nullptr) {
      s.disks.push_back(r);
      ++s.reported_disks;
      ++table.discovered_drives;
      continue;
    }
    for (auto field : {&ListViewDisk::manufacturer, &ListViewDisk::model, &ListViewDisk::serial,
                       &ListViewDisk::capacity, &ListViewDisk::type, &ListViewDisk::method, &ListViewDisk::status,
                       &ListViewDisk::speed, &ListViewDisk::elapsed, &ListViewDisk::remaining}) {
      if (!(r.*field).empty()) d->*field = r.*field;
    }
    // Percent is always replaced, unlike the texts, so a record without PERCENT resets it to 0.
    d->percent = r.percent;
  }
  // Runs even when no disk section was read, so status always follows the disks stored so far.
  Settle(s);
}

// The command is cleared as it is returned, so each one reaches one update only.
std::string TakeListViewCommand(ExpectedSystem& system) {
  if (system.command.empty()) return "No Commands";
  std::string command = system.command;
  system.command.clear();
  return command;
}
