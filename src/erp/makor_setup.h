// The first configuration of the Makor wrapper when Makor is selected: its log level, the
// service address and the account, each step checked against the text the wrapper logs.
#pragma once

#include <string>

#include "erp/erp_settings.h"

// Runs the configuration steps (under the run name "configure") and returns the outcome:
// 0 no URL, 1 no account (API2 mode, no wrapper run), 2 configured, 3 user or password
// missing, 4 the wrapper wrote no log, -1 the wrapper reported an error.
MakorSetup ConfigureMakorWrapper(const std::string& url, const std::string& user, const std::string& password);
