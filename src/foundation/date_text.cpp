/*
 * Formats a broken-down time as zero-padded date and time texts.
 */
#include "foundation/date_text.h"

#include <cstdio>

std::string DateText(const std::tm& t) {
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, hence the corrections: tm_mon 0 with tm_year 100
  // prints month 01 and year 2000.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

std::string TimeText(const std::tm& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}
