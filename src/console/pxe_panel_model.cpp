#include "console/pxe_panel_model.h"

#include "console/json_writer.h"
#include "console/panels.h"
#include "profiles/pxe_panel.h"

namespace {

const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kCheck: return "check";
    case FieldKind::kChoice: return "choice";
    case FieldKind::kNumber: return "number";
    case FieldKind::kText: return "text";
    case FieldKind::kMulti: return "multi";
    default: return "none";
  }
}

std::string PxePanelJson() {
  PxePanel& panel = GetPxePanel();
  JsonWriter json;
  json.BeginObject();
  json.Key("form").String("PXECFG");
  json.Key("fields").BeginArray();
  for (const PanelField& f : panel.Fields()) {
    json.BeginObject()
        .Key("key").String(f.key)
        .Key("label").String(f.label)
        .Key("group").String(f.group)
        .Key("kind").String(KindName(f.kind))
        .Key("value").String(f.value);
    json.Key("choices").BeginArray();
    for (const std::string& c : f.choices) json.String(c);
    json.EndArray().EndObject();
  }
  json.EndArray();
  json.Key("commands").BeginArray();
  for (const PanelCommand& c : panel.Commands()) {
    json.BeginObject()
        .Key("name").String(c.name)
        .Key("label").String(c.label)
        .Key("takesArgument").Bool(c.takes_argument)
        .EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text();
}

std::string Arg(const PanelArgs& args, const char* name) {
  auto it = args.find(name);
  return it == args.end() ? std::string() : it->second;
}

std::string RunPxePanelCommand(const std::string& command, const PanelArgs& args) {
  PxePanel& panel = GetPxePanel();
  if (command == "set") {
    std::string key = Arg(args, "key");
    if (key.empty()) return "which field?";
    return panel.SetField(key, Arg(args, "value")) ? "" : "The value was not taken.";
  }
  if (command == "run") {
    // A button that did nothing has already said why in a box.
    panel.Run(Arg(args, "button"), Arg(args, "argument"));
    return "";
  }
  return "unknown command " + command;
}

}  // namespace

void RegisterPxePanelModel() { RegisterPanel(kPxePanelName, {PxePanelJson, RunPxePanelCommand}); }
