// The "Database Configuration" panel (console row 4): profiles, connection, update policy,
// the database's tables and columns, field mappings, attributes, the database check and the
// hash columns; and the "Data Miner" window.
#pragma once

constexpr const char* kDatabasePanelName = "Database Configuration";

void RegisterDatabasePanel();
