/*
 * Reads headers with retries. QueryHeaderPatiently asks up to 11 times, 100 ms apart (about one
 * second at most), and ContentLength reads its number through it.
 */
#include "updates/patient_header.h"

#include <cstdlib>

#include "foundation/internet_request.h"
#include "platform/clock.h"

bool QueryHeaderPatiently(const InternetRequest& request, const char* name, std::string& value) {
  for (int attempt = 0; attempt <= 10; ++attempt) {
    if (attempt > 0) Sleep(100);
    if (request.QueryHeader(name, value)) return true;
  }
  return false;
}

int64_t ContentLength(const InternetRequest& request) {
  std::string text;
  if (!QueryHeaderPatiently(request, "Content-Length", text)) return -1;
  char* end = nullptr;
  long long size = std::strtoll(text.c_str(), &end, 10);
  // Text with no leading digits, or a negative value, gives -1. Trailing text is ignored, so
  // "123abc" gives 123.
  if (end == text.c_str() || size < 0) return -1;
  return size;
}
