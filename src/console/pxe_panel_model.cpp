/*
 * Adapts the panel from GetPxePanel to the console's PanelModel. Its fields are listed with its
 * commands placed among them as button fields, and "set" and "run" go to SetField and Run. The
 * console finds it under kPxePanelName only after RegisterPxePanelModel is called.
 */
#include "console/pxe_panel_model.h"

#include "console/panels.h"
#include "profiles/pxe_panel.h"

namespace {

// The profile options, each button of the panel after the field it belongs to.
std::vector<PanelField> PxePanelFields() {
  PxePanel& panel = GetPxePanel();
  const std::vector<PanelCommand> commands = panel.Commands();
  std::vector<PanelField> fields;
  for (PanelField& f : panel.Fields()) {
    // Key and group are copied before f is moved into the list, because f is read no more after
    // the move.
    const std::string key = f.key;
    const std::string group = f.group;
    fields.push_back(std::move(f));
    for (const PanelCommand& c : commands) {
      // A command appears right after the field whose key equals its `after`; a command whose
      // `after` matches no field is never shown.
      if (c.after != key) continue;
      PanelField button = MakePanelField(c.name, c.label, c.group.empty() ? group : c.group, FieldKind::kButton,
                                         c.page, c.tooltip);
      button.enabled = c.enabled;
      // The page becomes the button's value, and runs is set just when there is one.
      button.runs = !c.page.empty();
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
