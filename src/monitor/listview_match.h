// What a client's settings-form record does to the list: the system it belongs to, its
// reported values and disks, the statuses that follow, and the command waiting for it.
#pragma once

#include <string>

#include "monitor/listview_types.h"

// MAC text without ":", "-", "." and in upper case; serials trimmed, compared ignoring case.
// An empty MAC or serial matches nothing.
std::string NormalisedMac(const std::string& mac);
bool SameSerial(const std::string& a, const std::string& b);

// A disk's progress; a finished disk ("Passed!" or "Failed!") that reports 0 % counts as 100.
int ListViewDiskPercent(const ListViewDisk& disk);

// The first system with this serial, else the first with this MAC; -1 when none.
int FindListViewSystem(const ListViewTable& table, const std::string& serial, const std::string& mac);

// Whether the record has a "[name]" section header line.
bool ListViewRecordHas(const std::string& record, const char* section);

// Applies the [SYSTEM] section of `buffer` (SN falls back to the record's `key`): copies the
// reported values into the system it names, or appends it as "UNEXPECTED". Returns the
// system's index, or -1 (logged, nothing changed) for a buffer without [SYSTEM].
int ListViewAddSystem(ListViewTable& table, const std::string& buffer, const std::string& key);

// Applies [DISKS] and its [DISK_%d] sections to system `index`, then its lowest progress,
// state and status. Logs and changes nothing for a buffer without [DISKS].
void ListViewAddDrive(ListViewTable& table, const std::string& buffer, int index);

// The system's queued command, handed out once: the text ("No Commands" when none), after
// which the queue is empty.
std::string TakeListViewCommand(ExpectedSystem& system);
