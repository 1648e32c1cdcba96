// The layout editor's commands on the current layout: add a group, edit a slot, scale, the
// display-text choices, save, load and delete. Each returns "" or the error shown; boxes of
// the editor go through the console with their texts.
#pragma once

#include <string>

#include "monitor/command_args.h"

std::string AddGroupCommand(const CommandArgs& args);
std::string EditSlotCommand(const CommandArgs& args);
std::string ScaleCommand(const CommandArgs& args);
std::string LineCommand(int id);
std::string SaveCommand(const CommandArgs& args);
std::string LoadCommand(const CommandArgs& args);
std::string DeleteCommand(const CommandArgs& args);
