/*
 * Decides whether a local file should be replaced by its copy on the download server.
 * CompareFileToWeb first gathers the web side from one open request: its counted size, its
 * Last-Modified instant and, for ".upd" packages, the header version. It then closes the request
 * and adds the local side from stat and, for packages, the version found in the file.
 * WebCopyIsNewer decides from the gathered ComparedFacts alone, while WebComparison carries the
 * display texts and web size back to the caller.
 */
#include "updates/compare_file.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "foundation/date_text.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "updates/patient_header.h"
#include "updates/update_header.h"

namespace {

// A Content-Length below this counts as 0. For example, a 1,500-byte reply looks like no size at
// all, so a missing local file is then not replaced.
constexpr int64_t kSmallestCountedSize = 2000;
constexpr std::time_t kSameFileWindow = 19999;

// The returned index 0 to 11 is what std::tm's tm_mon expects. Only the first three letters are
// compared, ignoring case, so "MAR" and "March" both give 2. Anything else gives -1.
int MonthNumber(const char* name) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    if (strncasecmp(name, kMonths[m], 3) == 0) return m;
  }
  return -1;
}

// "MM/DD/YYYY" of the instant in local time.
std::string DateOf(std::time_t t) { return DateText(LocalTime(t)); }

}  // namespace

// For example, version 3.2.15 gives 30215, so plain integer comparison orders versions.
int VersionNumber(const UpdateVersion& version) {
  if (version.major <= 0) return 0;
  return version.major * 10000 + version.minor * 100 + version.build;
}

int64_t WebSizeForComparison(int64_t content_length) {
  return content_length < kSmallestCountedSize ? 0 : content_length;
}

std::time_t ParseLastModified(const std::string& text) {
  char weekday[16] = {};
  char month[16] = {};
  int day = 0;
  int year = 0;
  int hours = 0;
  int minutes = 0;
  // The weekday is read with its trailing comma as one word. The seconds and the zone after
  // "hours:minutes" are left unread, so the instant is exact only to the minute.
  if (std::sscanf(text.c_str(), "%15s %d %15s %d %d:%d", weekday, &day, month, &year, &hours, &minutes) != 6) {
    return 0;
  }
  int mon = MonthNumber(month);
  if (mon < 0 || day < 1 || day > 31 || year < 1970 || year > 9999 || hours < 0 || hours > 23 || minutes < 0 ||
      minutes > 59) {
    return 0;
  }
  // timegm reads the fields as UTC whatever the machine's zone is. The seconds stay 0.
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = mon;
  utc.tm_mday = day;
  utc.tm_hour = hours;
  utc.tm_min = minutes;
  return timegm(&utc);
}

// The order of the checks matters. Existence is tested first, then versions, but only when both
// packages yielded one. A package whose version could not be read falls through to the time
// comparison.
int WebCopyIsNewer(const ComparedFacts& f) {
  if (!f.local_exists) return f.web_size > 0 ? 1 : 0;
  // When both versions are known they decide alone, even if the web copy's time is earlier.
  if (f.package && f.local_version > 0 && f.web_version > 0) return f.local_version < f.web_version ? 1 : 0;
  // A missing Last-Modified leaves web_time at 0, so the web copy is never newer by time.
  if (f.local_time >= f.web_time) return 0;
  // For example, with equal sizes, a local time of 1,000 s and a web time of 20,000 s differ by
  // 19,000 and give 0. A web time of 22,000 s gives 1.
  if (f.local_size == f.web_size && f.web_time - f.local_time <= kSameFileWindow) return 0;
  return 1;
}

int CompareFileToWeb(const std::string& local_path, const std::string& address, WebComparison& out) {
  // Resets the output so that no field from an earlier comparison survives an early return.
  out = WebComparison();
  std::unique_ptr<InternetRequest> request = OpenURL(address, 1);
  if (!request) {
    WriteLog("\nCompareFileToWeb: Failed call to InternetOpenURL\n", 0);
    return 0;
  }
  ComparedFacts facts;
  // Either name ending in ".upd" makes both sides be read as packages.
  facts.package = fs::EndsWithIgnoreCase(local_path, ".upd") || fs::EndsWithIgnoreCase(address, ".upd");
  facts.web_size = WebSizeForComparison(ContentLength(*request));
  out.web_size = facts.web_size;
  std::string modified;
  // The header's time is UTC; as an instant it compares with the local file's time
  // directly, and its date shows in local time.
  if (QueryHeaderPatiently(*request, "Last-Modified", modified)) facts.web_time = ParseLastModified(modified);
  out.web_text = DateOf(facts.web_time);

  if (facts.package) {
    UpdateVersion web;
    // The web version is read from the still-open request, so this step must come before the reset
    // below.
    if (ReadUpdateHeader(*request, web)) {
      out.web_version = web.text;
      // For packages, the version text replaces the date in the display.
      out.web_text = web.text;
      facts.web_version = VersionNumber(web);
    }
  }
  request.reset();

  const std::string path = fs::Resolve(local_path);
  struct stat st;
  // A folder or any other non-regular file at the path counts as no local file.
  facts.local_exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!facts.local_exists) {
    out.local_text = "N/A";
    return WebCopyIsNewer(facts);
  }
  facts.local_time = st.st_mtime;
  facts.local_size = st.st_size;
  out.local_text = DateOf(facts.local_time);
  if (facts.package) {
    UpdateVersion local;
    if (FindUpdateBytes(path, local)) {
      out.local_text = local.text;
      facts.local_version = VersionNumber(local);
    }
  }
  return WebCopyIsNewer(facts);
}
