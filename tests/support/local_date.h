// A local calendar day as a time, for tests of date-driven folders and names.
#pragma once

#include <ctime>

// `hour` o'clock local time of that day.
std::time_t LocalDate(int year, int month, int day, int hour = 12);
