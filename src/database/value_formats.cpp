/*
 * Turns log dates and times into database text, falling back to a supplied clock reading when the
 * text does not parse. It also formats durations in hours and today's local date. None of the
 * numbers are range-checked.
 */
#include "database/value_formats.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "foundation/log.h"
#include "platform/clock.h"

namespace {

// The three numbers of "a<sep>b<sep>c"; false when the text is not of that shape.
bool ThreeNumbers(const std::string& text, char separator, int& a, int& b, int& c) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  // The two '?' are replaced by the separator, so one helper parses both "/" dates and ":" times.
  // sscanf must fill all three numbers.
  char fmt[] = "%d?%d?%d";
  fmt[2] = fmt[5] = separator;
  return std::sscanf(text.c_str(), fmt, &a, &b, &c) == 3;
}

}  // namespace

std::string DbDate(const std::string& log_date, const std::tm& now) {
  int month, day, year;
  // Example: "03/07/2024" becomes "2024-03-07".
  if (!ThreeNumbers(log_date, '/', month, day, year)) {
    year = now.tm_year + 1900;
    month = now.tm_mon + 1;
    day = now.tm_mday;
  }
  return FormatText("%d-%02d-%02d", year, month, day);
}

std::string DbTime(const std::string& log_time, const std::tm& now) {
  int hour, minute, second;
  if (!ThreeNumbers(log_time, ':', hour, minute, second)) {
    hour = now.tm_hour;
    minute = now.tm_min;
    second = now.tm_sec;
  }
  return FormatText("%d:%02d:%02d", hour, minute, second);
}

std::string DbDuration(double hours) {
  // Rounds to whole minutes and clamps negatives to 0. Example: 1.5 hours gives "01:30", and 0.999
  // hours rounds to 60 minutes, giving "01:00".
  long minutes = std::lround(hours * 60);
  if (minutes < 0) minutes = 0;
  return FormatText("%02ld:%02ld", minutes / 60, minutes % 60);
}

std::string DbToday() {
  std::tm t = LocalTime(DateNow());
  return FormatText("%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}
