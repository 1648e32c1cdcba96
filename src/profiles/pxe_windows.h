// The windows the PXE Configuration panel opens beside itself: the erasure-sequence editor,
// the grade-file editor, the condition-file editor and the user-field template editor. Each
// is a console model of its own, named below; the panel's button of the same command opens
// the window and resets it to its opening state.
#pragma once

#include <functional>
#include <string>

constexpr const char* kSecureFilterPanelName = "Secure Filter";
constexpr const char* kGradingPanelName = "Drive Grading Configuration";
constexpr const char* kConditionPanelName = "System Condition File";
constexpr const char* kUserFieldsPanelName = "User Field Templates";

// The panel's commands that open them.
constexpr const char* kSecureFilterCommand = "secure_filter";
constexpr const char* kGradingCommand = "grading";
constexpr const char* kConditionCommand = "condition";
constexpr const char* kUserFieldsCommand = "user_fields";

// The window of `command` sets `open` to bring itself to its opening state.
void SetPxeWindowOpener(const std::string& command, std::function<void()> open);
// Runs the opener of `command`; false when no window goes by that command.
bool OpenPxeWindow(const std::string& command);
