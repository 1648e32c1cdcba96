/*
 * Builds the warning text for the override folder's update set. It gives nothing when the client
 * executable is absent, one text when the validator file's size is not one of the two accepted
 * values, and another when the client was created before a fixed cutoff. Otherwise it gives empty
 * text. The size check comes first, so a wrong validator is reported even for an old client.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "foundation/startup.h"
#include "platform/fs.h"

namespace {

// Creation time where the file system keeps one, else the last change.
bool CreationTime(const std::string& path, std::time_t& when) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return false;
  // STATX_BTIME is only a request; stx_mask tells whether the file system filled it in.
  when = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  return true;
}

}  // namespace

std::string ClientUpdateWarning(const std::string& override_folder) {
  std::string client = fs::Resolve(override_folder + "\\updates\\x64\\mervox.exe");
  struct stat st;
  if (::stat(client.c_str(), &st) != 0) return {};
  struct stat validate;
  long long size = ::stat(fs::Resolve(override_folder + "\\updates\\x64\\KQRValidate.exe").c_str(), &validate) == 0
                       ? static_cast<long long>(validate.st_size)
                       : -1;
  if (size != 153600 && size != 201216) {
    return "MERVO_override.upd needs to be updated to get the current KQRValidate.  Please exit then run "
           "C:\\HBserver\\setup.exe";
  }
  std::tm cutoff{};
  cutoff.tm_year = 2024 - 1900;
  cutoff.tm_mon = 7;
  cutoff.tm_mday = 6;
  // -1 lets mktime decide whether daylight saving applies to the cutoff in local time.
  cutoff.tm_isdst = -1;
  std::time_t created = 0;
  // A client whose times cannot be read passes this check.
  if (CreationTime(client, created) && created < std::mktime(&cutoff)) {
    return "mervox_64.exe needs to be updated to be compatible with the current KQRValidate.";
  }
  return {};
}
