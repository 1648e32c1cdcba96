/*
 * Registers two panels by name, the database panel and the Data Miner window, each handing its
 * field and command requests to its own shared instance.
 */
#include "console/database_panel.h"

#include "console/data_miner_window.h"
#include "console/database_editor.h"

void RegisterDatabasePanel() {
  PanelModel panel;
  panel.fields = [] { return GetDatabaseEditor().Fields(); };
  panel.command = [](const std::string& command, const PanelArgs& args) {
    return GetDatabaseEditor().Command(command, args);
  };
  RegisterPanel(kDatabasePanelName, std::move(panel));
  PanelModel miner;
  miner.fields = [] { return GetDataMinerWindow().Fields(); };
  miner.command = [](const std::string& command, const PanelArgs& args) {
    return GetDataMinerWindow().Command(command, args);
  };
  RegisterPanel(kDataMinerName, std::move(miner));
}
