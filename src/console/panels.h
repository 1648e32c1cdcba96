// Panel models that other subsystems publish to the console: each gives its fields and
// takes named commands with text arguments ("set" with key and value when the operator
// changes a field, "run" with button and argument when a button is pressed). The console
// only maps requests onto them and draws the fields.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/panel_model.h"

using PanelArgs = std::map<std::string, std::string>;

struct PanelModel {
  std::function<std::vector<PanelField>()> fields;
  // Runs a command; returns "" on success or the error text to show.
  std::function<std::string(const std::string& command, const PanelArgs& args)> command;
  // A model that is not a list of fields (the system monitor, the list view) gives its
  // whole JSON object here instead.
  std::function<std::string()> json = nullptr;
  // The bytes and content type of the picture field `key` as drawn now; false when there is
  // none.
  std::function<bool(const std::string& key, std::string& bytes, std::string& type)> picture = nullptr;
};

constexpr const char* kServerPanelName = "server";

// Registers (or replaces) the model shown for `name` ("PXE Configuration", ...).
void RegisterPanel(const std::string& name, PanelModel model);
// The model's JSON (its fields as {"fields":[...]}, or its own object), or "" when no
// model is registered under `name`.
std::string PanelJson(const std::string& name);
// The fields of a field-list model (the server panel included), for callers that adjust
// them before PanelFieldsJson; none for a model with its own JSON or no model at all.
std::optional<std::vector<PanelField>> PanelFields(const std::string& name);
// Runs a command of a model; "no such panel" when none is registered.
std::string RunPanelCommand(const std::string& name, const std::string& command, const PanelArgs& args);

// The picture field `key` of a panel (PanelModel::picture); false when there is none.
bool PanelPicture(const std::string& name, const std::string& key, std::string& bytes, std::string& type);

// Sections of the server panel (client link, network boot) published by their subsystems,
// shown in registration order after the log-level choice. A command of the server panel
// goes to the section that holds the field it names.
void RegisterServerPanelSection(const std::string& name, PanelModel section);

// The text of argument `name`, or "".
std::string PanelArg(const PanelArgs& args, const char* name);
