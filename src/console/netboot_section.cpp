#include "console/netboot_section.h"

#include <cstdlib>

#include "console/json_writer.h"
#include "console/panels.h"
#include "console/shell.h"
#include "netboot/netboot_panel.h"

namespace {

constexpr const char* kSection = "Network boot";

NetbootPanel& Panel() {
  static NetbootPanel panel;
  return panel;
}

void WriteChoice(JsonWriter& json, const char* command, const char* label, int value,
                 const std::vector<std::pair<int, std::string>>& choices) {
  json.BeginObject().Key("command").String(command).Key("label").String(label).Key("kind").String("choice");
  json.Key("value").String(std::to_string(value));
  json.Key("choices").BeginArray();
  for (const auto& [code, text] : choices) {
    json.BeginObject().Key("value").String(std::to_string(code)).Key("label").String(text).EndObject();
  }
  json.EndArray().EndObject();
}

std::string SectionJson() {
  NetbootPanel& panel = Panel();
  JsonWriter json;
  json.BeginObject();
  json.Key("controls").BeginArray();
  std::vector<std::pair<int, std::string>> modes;
  for (int m = 0; m < 4; ++m) modes.emplace_back(m, NetbootPanel::GlobalModeName(m));
  WriteChoice(json, "globalmode", "DHCP/TFTP", panel.GlobalMode(), modes);
  json.BeginObject().Key("command").String("pingreserved").Key("label").String("Ping Reserved Systems")
      .Key("kind").String("button").EndObject();
  json.EndArray();
  std::string hint = panel.AutoconfigureHint();
  if (!hint.empty()) json.Key("hint").String(hint);
  json.Key("adapters").BeginArray();
  for (const std::string& row : panel.AdapterRows()) json.String(row);
  json.EndArray();
  json.Key("servers").BeginArray();
  for (const NetbootServerView& s : panel.Servers()) {
    json.BeginObject()
        .Key("server").Number(s.index)
        .Key("address").String(s.address)
        .Key("adapter status").String(s.adapter_status)
        .Key("DHCP status").String(s.dhcp_status)
        .Key("running").Bool(s.running != 0)
        .Key("auto start").Bool(s.autostart != 0)
        .EndObject();
  }
  json.EndArray();
  json.Key("settings").BeginObject();
  for (const NetbootServerView& s : panel.Servers()) {
    json.Key("Server " + std::to_string(s.index)).BeginArray();
    for (const NetbootSettingRow& row : panel.SettingRows(s.index)) json.String(row.text);
    json.EndArray();
  }
  json.EndObject();
  json.Key("clients").BeginObject();
  json.Key("caption").String(panel.ClientCaption());
  json.Key("heading").String(panel.ClientHeading());
  json.Key("rows").BeginArray();
  for (const NetbootServerView& s : panel.Servers()) {
    for (const std::string& line : panel.ClientLines(s.index)) json.String(line);
  }
  json.EndArray().EndObject();
  json.EndObject();
  return json.Text();
}

std::string Arg(const PanelArgs& args, const char* name) {
  auto it = args.find(name);
  return it == args.end() ? std::string() : it->second;
}

std::string Command(const std::string& command, const PanelArgs& args) {
  NetbootPanel& panel = Panel();
  if (command == "globalmode") {
    int mode = std::atoi(Arg(args, "value").c_str());
    if (mode < 0 || mode > 3) return "DHCP/TFTP mode 0 to 3";
    panel.SetGlobalMode(mode);
    return "";
  }
  if (command == "pingreserved") {
    panel.PingReservedSystemsAsk();
    return "";
  }
  int server = std::atoi(Arg(args, "server").c_str());
  if (command == "range") return panel.SetRange(server, Arg(args, "lower"), Arg(args, "upper")) ? "" : "The range was refused.";
  if (command == "gateway") return panel.SetGateway(server, Arg(args, "value")) ? "" : "The gateway was refused.";
  return "unknown command " + command;
}

}  // namespace

void RegisterNetbootSection() {
  RegisterServerPanelSection(kSection, SectionJson);
  RegisterPanel(kSection, {SectionJson, Command});
  GetShell().Register(4012, [] { Panel().NetworkPortsReport(); });
}
