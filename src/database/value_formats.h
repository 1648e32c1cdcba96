// The text forms database rows store dates, times and durations in.
#pragma once

#include <ctime>
#include <string>

// A log date "MM/DD/YYYY" as "%d-%02d-%02d" (year, month, day); `now`'s date when the text
// does not start with a digit or has fewer than two separators.
std::string DbDate(const std::string& log_date, const std::tm& now);
// A log time "HH:MM:SS" as "%d:%02d:%02d"; `now`'s time under the same rule.
std::string DbTime(const std::string& log_time, const std::tm& now);
// Hours as "%02d:%02d" (hours, minutes).
std::string DbDuration(double hours);
// Today's local date as "%d-%02d-%02d".
std::string DbToday();
