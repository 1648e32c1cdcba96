// "config\ListView.ini": the client profile systems are started with, the CSV last loaded and
// the table's columns; and the operator's column list "caption,code,width;...".
#pragma once

#include <string>
#include <vector>

#include "monitor/listview_types.h"

constexpr const char* kListViewSettingsPath = "config\\ListView.ini";
constexpr size_t kPxeProfileCapacity = 63;
constexpr size_t kCsvNameCapacity = 259;

struct ListViewSettings {
  std::string pxe_profile;
  std::string last_csv;
  std::vector<ListViewColumn> columns;
};

// The columns shown before any are configured.
std::vector<ListViewColumn> DefaultListViewColumns();

// The content a caption selects when its code is 0 (MAC unless the caption names another).
int ColumnCodeForCaption(const std::string& caption);

// Reads a ListView.ini text; a file without columns gets the default ones.
ListViewSettings ParseListViewSettings(const std::string& text);
// The file's text, LF line ends (saved as CR LF).
std::string ListViewSettingsText(const ListViewSettings& settings);

// Reads "caption,code,width;..." into `columns`; "" on success, else what is wrong (and
// `columns` is untouched).
std::string ParseColumnList(const std::string& list, std::vector<ListViewColumn>& columns);
