// The "Data Miner" window: condition rows built into a SELECT statement the operator may
// edit, run against the profile in force, saved and loaded as query files, and its results
// exported as CSV or XML.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "console/data_miner_fields.h"
#include "console/database_catalog.h"
#include "console/panels.h"

constexpr const char* kDataMinerName = "Data Miner";

class DataMinerWindow {
 public:
  std::vector<PanelField> Fields();
  std::string Command(const std::string& command, const PanelArgs& args);
  void Reset();

 private:
  std::string Set(const std::string& key, const std::string& value);
  std::string Run(const std::string& button, const std::string& argument);
  std::string RunQuery();
  std::string Export(bool xml);

  std::mutex mutex_;
  MinerView state_;  // its catalog and query files are filled only when drawn
  DatabaseCatalog catalog_;
};

DataMinerWindow& GetDataMinerWindow();
