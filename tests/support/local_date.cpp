/*
 * Builds a local time from a calendar day and hour through mktime.
 */
#include "support/local_date.h"

std::time_t LocalDate(int year, int month, int day, int hour) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  // With -1, mktime decides for itself whether daylight saving applies on that day.
  t.tm_isdst = -1;
  return std::mktime(&t);
}
