// The fields the data miner window shows for a given state of the window.
#pragma once

#include <string>
#include <vector>

#include "console/database_catalog.h"
#include "database/data_miner.h"
#include "foundation/panel_model.h"

// What the window holds at one moment, copied out of it to draw.
struct MinerView {
  QueryRow draft{"QRY1", "AND", {}, {}, "=", {}};  // the condition being written
  std::vector<QueryRow> rows;
  int chosen = -1;
  std::string statement;
  std::vector<std::string> query_files;
  std::string query_file;
  std::string message;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> results;
  DatabaseCatalog::Snapshot catalog;
};

// The entries of the group, connector and operator choices.
const std::vector<std::string>& MinerGroups();
const std::vector<std::string>& MinerConnectors();
const std::vector<std::string>& MinerOperators();

std::vector<PanelField> MinerFields(const MinerView& view);
