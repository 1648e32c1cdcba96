/*
 * Keeps a registry of panel models by name and an ordered list of server panel sections, both
 * guarded by one mutex. Each lookup copies the model out under the lock and calls its callbacks
 * only after the lock is released. For kServerPanelName, PanelJson, PanelFields and
 * RunPanelCommand never look in the map. They build that panel from a log-level choice followed by
 * each section's fields, and send a command to the section that holds the named field.
 */
#include "console/panels.h"

#include <mutex>
#include <vector>

#include "console/panel_json.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"

namespace {

std::mutex panels_mutex;
std::map<std::string, PanelModel> panels;
std::vector<std::pair<std::string, PanelModel>> server_sections;

constexpr const char* kLogLevelKey = "loglevel";

// Returns a copy so that callers can walk the sections and call their callbacks without holding
// the lock.
std::vector<std::pair<std::string, PanelModel>> ServerSections() {
  std::lock_guard<std::mutex> lock(panels_mutex);
  return server_sections;
}

PanelField LogLevelField() {
  PanelField f;
  f.key = kLogLevelKey;
  f.label = "Log level";
  f.group = "Server log";
  f.kind = FieldKind::kChoice;
  // The level is written as a digit that serves as the index into choices: level 1 gives "1",
  // shown as "Some Information".
  f.value = std::to_string(LogLevel());
  f.choices = {"Quiet Logs", "Some Information", "Detailed Information"};
  return f;
}

std::string ChangeLogLevel(const std::string& value) {
  // Only a single character is accepted: "1" gives 1, while "10" or "" give -1 and are refused. A
  // character below '0' gives a negative value and is refused too.
  int level = value.size() == 1 ? value[0] - '0' : -1;
  if (level < 0 || level > 2) return "the log level is 0, 1 or 2";
  // The level is applied to the running server first, then recorded in the server settings and
  // written out by SaveHBServerINI.
  SetLogLevel(level);
  UpdateServerSettings([level](ServerSettings& st) { st.log_level = level; });
  SaveHBServerINI();
  return "";
}

std::vector<PanelField> ServerPanelFields() {
  // The log-level field always comes first, then each section's fields in registration order.
  std::vector<PanelField> fields{LogLevelField()};
  for (const auto& [name, section] : ServerSections()) {
    for (PanelField& f : section.fields()) fields.push_back(std::move(f));
  }
  return fields;
}

std::string ServerPanelCommand(const std::string& command, const PanelArgs& args) {
  // A "run" names its field under "button", anything else under "key". A "run" naming the
  // log-level field falls through to the sections and ends in "unknown field".
  const std::string key = PanelArg(args, command == "run" ? "button" : "key");
  if (command == "set" && key == kLogLevelKey) return ChangeLogLevel(PanelArg(args, "value"));
  for (const auto& [name, section] : ServerSections()) {
    for (const PanelField& f : section.fields()) {
      // The first section holding a field with that key takes the command, whatever the command
      // is. A section without a command callback makes its fields read only.
      if (f.key == key) return section.command ? section.command(command, args) : "the field " + key + " is read only";
    }
  }
  return "unknown field " + key;
}

}  // namespace

void RegisterPanel(const std::string& name, PanelModel model) {
  std::lock_guard<std::mutex> lock(panels_mutex);
  // Replaces any model already registered under the same name.
  panels[name] = std::move(model);
}

std::string PanelJson(const std::string& name) {
  if (name == kServerPanelName) return PanelFieldsJson(ServerPanelFields());
  PanelModel model;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    auto it = panels.find(name);
    // "" for an unknown name or for a model with neither fields nor json. If both are set, json
    // wins below.
    if (it == panels.end() || (!it->second.fields && !it->second.json)) return {};
    model = it->second;
  }
  return model.json ? model.json() : PanelFieldsJson(model.fields());
}

std::optional<std::vector<PanelField>> PanelFields(const std::string& name) {
  if (name == kServerPanelName) return ServerPanelFields();
  PanelModel model;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    auto it = panels.find(name);
    // nullopt for a model with its own json even if it also has fields, matching PanelJson's
    // preference.
    if (it == panels.end() || !it->second.fields || it->second.json) return std::nullopt;
    model = it->second;
  }
  return model.fields();
}

std::string RunPanelCommand(const std::string& name, const std::string& command, const PanelArgs& args) {
  if (name == kServerPanelName) return ServerPanelCommand(command, args);
  PanelModel model;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    auto it = panels.find(name);
    if (it == panels.end() || !it->second.command) return "no such panel";
    model = it->second;
  }
  return model.command(command, args);
}

// There is no server-panel case here: pictures come only from registered models.
bool PanelPicture(const std::string& name, const std::string& key, std::string& bytes, std::string& type) {
  PanelModel model;
  {
    std::lock_guard<std::mutex> lock(panels_mutex);
    auto it = panels.find(name);
    if (it == panels.end() || !it->second.picture) return false;
    model = it->second;
  }
  return model.picture(key, bytes, type);
}

void RegisterServerPanelSection(const std::string& name, PanelModel section) {
  std::lock_guard<std::mutex> lock(panels_mutex);
  // A name already present is replaced in place and keeps its position, so the order is that of
  // first registration.
  for (auto& entry : server_sections) {
    if (entry.first == name) {
      entry.second = std::move(section);
      return;
    }
  }
  server_sections.emplace_back(name, std::move(section));
}

std::string PanelArg(const PanelArgs& args, const char* name) {
  auto it = args.find(name);
  // A missing argument and an empty one both give "".
  return it == args.end() ? std::string() : it->second;
}
