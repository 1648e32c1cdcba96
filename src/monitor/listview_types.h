// The records of the list view: the expected (or reported) systems, their disks and the
// columns of the table. Texts hold at most the capacity named beside them.
#pragma once

#include <string>
#include <vector>

constexpr size_t kListViewShortText = 31;  // a text 32 field
constexpr size_t kListViewLongText = 63;   // a text 64 field
constexpr int kListViewNoDisk = 101;       // lowest progress of a system without disks

constexpr const char* kStatusNotConnected = "NOT CONNECTED";
constexpr const char* kStatusCorrect = "CORRECT";
constexpr const char* kStatusIncorrectDisks = "INCORRECT DISKS";
constexpr const char* kStatusUnexpected = "UNEXPECTED";

struct ListViewDisk {
  std::string manufacturer;  // 31
  std::string model;         // 31
  std::string serial;        // 63
  std::string capacity;      // 63
  std::string type;          // 63
  std::string method;        // 63
  std::string status;        // 63
  std::string speed;         // 31
  std::string elapsed;       // 31
  std::string remaining;     // 63
  int percent = 0;
  int index = 0;  // its DISK_%d number: tells apart disks that report no serial
};

struct ExpectedSystem {
  std::string manufacturer, model, serial, spare, mac, status, type;  // 31 each
  std::string rack_id, rack_asset, ip, command;                       // 31 each
  int expected_disks = 0;
  int reported_disks = 0;
  int lowest_progress = kListViewNoDisk;
  int state = 0;  // 1 running, 3 a disk failed
  // Not in the expected list: keeps "UNEXPECTED" whatever the client reports.
  bool unexpected = false;
  std::vector<ListViewDisk> disks;
};

// Content codes of a column.
enum ListViewContent {
  kColumnMac = 0,
  kColumnSerial,
  kColumnManufacturer,
  kColumnModel,
  kColumnRackId,
  kColumnRackAsset,
  kColumnExpectedDisks,
  kColumnReportedDisks,
  kColumnStatus,
  kColumnProgress,
  kColumnCodes
};
constexpr size_t kListViewMaxColumns = 10;

struct ListViewColumn {
  std::string caption;  // 31
  int width = 0;        // characters
  int code = kColumnMac;
};

struct ListViewTable {
  std::vector<ExpectedSystem> systems;
  int expected_systems = 0;   // rows of the loaded CSV
  int expected_drives = 0;    // sum of their expected disks
  int discovered_drives = 0;  // disks reported so far
};
