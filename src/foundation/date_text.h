// Date and time texts as logs, reports and XML show them: "MM/DD/YYYY" and "HH:MM:SS",
// local time.
#pragma once

#include <ctime>
#include <string>

std::string DateText(const std::tm& t);
std::string TimeText(const std::tm& t);
