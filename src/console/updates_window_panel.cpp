#include "console/updates_window_panel.h"

#include "console/json_writer.h"
#include "console/panel_json.h"
#include "console/panels.h"
#include "console/shell.h"
#include "updates/updates_window.h"

namespace {

// Like every window the server opens, the model says its heading and whether it is closed,
// so that the page can show it and take it away again.
std::string ModelJson() {
  const std::vector<PanelField> fields = UpdatesWindowFields();
  JsonWriter json;
  json.BeginObject().Key("title").String(kUpdatesWindowName).Key("closed").Bool(!UpdatesWindowOpen());
  json.Key("fields");
  WritePanelFields(json, fields);
  json.EndObject();
  return json.Text();
}

}  // namespace

void RegisterUpdatesWindowPanel() {
  PanelModel model;
  model.json = ModelJson;
  model.command = [](const std::string& command, const PanelArgs& args) {
    return RunUpdatesWindowCommand(command, args);
  };
  RegisterPanel(kUpdatesWindowName, std::move(model));
  // The check runs on a worker of the window's own: the menu only starts it.
  GetShell().Register(kMenuCheckForUpdates, [] { CheckForUpdatesCommand(); });
}
