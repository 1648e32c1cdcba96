// Panel models that other subsystems publish to the console: each gives its state as JSON
// and takes named commands with text arguments. The console only maps requests onto them.
#pragma once

#include <functional>
#include <map>
#include <string>

using PanelArgs = std::map<std::string, std::string>;

struct PanelModel {
  std::function<std::string()> json;
  // Runs a command; returns "" on success or the error text to show.
  std::function<std::string(const std::string& command, const PanelArgs& args)> command;
};

// Registers (or replaces) the model shown for `name` ("server", "PXE Configuration", ...).
void RegisterPanel(const std::string& name, PanelModel model);
// The model's JSON, or "" when no model is registered under `name`.
std::string PanelJson(const std::string& name);
// Runs a command of a model; "no such panel" when none is registered.
std::string RunPanelCommand(const std::string& name, const std::string& command, const PanelArgs& args);

// Sections of the server panel (client link, network boot) published by their subsystems.
void RegisterServerPanelSection(const std::string& name, std::function<std::string()> json);
// The server panel: the log-level choice and every registered section.
std::string ServerPanelJson();
