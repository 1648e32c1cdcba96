#include "console/panels.h"

#include <mutex>
#include <vector>

#include "console/json_writer.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"

namespace {

std::mutex panels_mutex;
std::map<std::string, PanelModel> panels;
std::vector<std::pair<std::string, std::function<std::string()>>> server_sections;

const char* const kLogLevels[] = {"Quiet Logs", "Some Information", "Detailed Information"};

std::string SetLogLevelCommand(const std::string& command, const PanelArgs& args) {
  if (command != "loglevel") return "unknown command " + command;
  auto it = args.find("level");
  int level = it == args.end() ? -1 : std::atoi(it->second.c_str());
  if (it == args.end() || it->second.size() != 1 || level < 0 || level > 2) return "the log level is 0, 1 or 2";
  SetLogLevel(level);
  UpdateServerSettings([level](ServerSettings& st) { st.log_level = level; });
  SaveHBServerINI();
  return "";
}

}  // namespace

void RegisterPanel(const std::string& name, PanelModel model) {
  std::lock_guard<std::mutex> lock(panels_mutex);
  panels[name] = std::move(model);
}

std::string PanelJson(const std::string& name) {
  if (name == "server") return ServerPanelJson();
  PanelModel model;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    auto it = panels.find(name);
    if (it == panels.end()) return {};
    model = it->second;
  }
  return model.json ? model.json() : std::string();
}

std::string RunPanelCommand(const std::string& name, const std::string& command, const PanelArgs& args) {
  if (name == "server") return SetLogLevelCommand(command, args);
  PanelModel model;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    auto it = panels.find(name);
    if (it == panels.end() || !it->second.command) return "no such panel";
    model = it->second;
  }
  return model.command(command, args);
}

void RegisterServerPanelSection(const std::string& name, std::function<std::string()> json) {
  std::lock_guard<std::mutex> lock(panels_mutex);
  for (auto& section : server_sections) {
    if (section.first == name) {
      section.second = std::move(json);
      return;
    }
  }
  server_sections.emplace_back(name, std::move(json));
}

std::string ServerPanelJson() {
  std::vector<std::pair<std::string, std::function<std::string()>>> sections;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    sections = server_sections;
  }
  JsonWriter json;
  json.BeginObject();
  json.Key("logLevel").Number(LogLevel());
  json.Key("logLevels").BeginArray();
  for (const char* level : kLogLevels) json.String(level);
  json.EndArray();
  json.Key("sections").BeginObject();
  for (const auto& [name, make] : sections) json.Key(name).Raw(make());
  json.EndObject();
  json.EndObject();
  return json.Text();
}
