// The fields the ERP settings window shows in each of its three modes, and the entries of its
// lists.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/erp_settings_form.h"
#include "console/market_form.h"
#include "console/method_map_form.h"
#include "foundation/panel_model.h"

// "No Method Check" ... "Use Method as Erasure Trigger Only", in OVERRIDE order.
const std::vector<std::string>& MethodCheckNames();
// "0:  System Start  (not ES)" ... "5:  System Completed  (not ES)".
const std::vector<std::string>& ScriptStageNames();
// The Script API's XML formats.
const std::vector<std::string>& ErpFormatNames();
// The placeholders of the format and script choices (nothing chosen yet).
constexpr const char* kChooseFormat = "Choose a format";
constexpr const char* kChooseScript = "Choose a script";

// `scripts`: the ".api" files to choose from; `erasure_station`: the client profile's switch
// (the clients then run only the drive stages); `message`: what the last save did.
std::vector<PanelField> ErpModeFields(const ErpForm& form, const std::vector<std::string>& scripts,
                                      bool erasure_station, const std::string& message);
std::vector<PanelField> MarketModeFields(const MarketForm& form, const std::string& message);
// `methods`: the wipe methods offered for the entry field.
std::vector<PanelField> MethodMapModeFields(const MethodMapForm& form, const std::vector<std::string>& methods);
