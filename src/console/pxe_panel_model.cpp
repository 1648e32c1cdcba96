#include "console/pxe_panel_model.h"

#include "console/panels.h"
#include "profiles/pxe_panel.h"

namespace {

// The profile options, with the panel's buttons beside the profile choice.
std::vector<PanelField> PxePanelFields() {
  PxePanel& panel = GetPxePanel();
  std::vector<PanelField> fields;
  for (PanelField& f : panel.Fields()) {
    const bool profile_choice = f.key == kProfileChoiceKey;
    const std::string group = f.group;
    fields.push_back(std::move(f));
    if (!profile_choice) continue;
    for (const PanelCommand& c : panel.Commands()) {
      PanelField button;
      button.key = c.name;
      button.label = c.label;
      button.group = group;
      button.kind = FieldKind::kButton;
      if (c.takes_argument) button.prompt = c.label;
      fields.push_back(std::move(button));
    }
  }
  return fields;
}

std::string RunPxePanelCommand(const std::string& command, const PanelArgs& args) {
  PxePanel& panel = GetPxePanel();
  if (command == "set") {
    std::string key = PanelArg(args, "key");
    if (key.empty()) return "which field?";
    return panel.SetField(key, PanelArg(args, "value")) ? "" : "The value was not taken.";
  }
  if (command == "run") {
    // A button that did nothing has already said why in a box.
    panel.Run(PanelArg(args, "button"), PanelArg(args, "argument"));
    return "";
  }
  return "unknown command " + command;
}

}  // namespace

void RegisterPxePanelModel() { RegisterPanel(kPxePanelName, {PxePanelFields, RunPxePanelCommand}); }
