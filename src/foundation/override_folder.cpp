/*
 * Looks for a readable non-directory OVERRIDE_TARGET file in MERVO_override beside the server
 * folder, and returns that folder with a trailing backslash, or empty.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/startup.h"
#include "platform/fs.h"

std::string FindOverrideFolder(const std::string& server_folder) {
  std::string parent = server_folder;
  if (!parent.empty() && (parent.back() == '\\' || parent.back() == '/')) parent.pop_back();
  auto cut = parent.find_last_of("\\/");
  // For example, "C:\a\srv\" gives parent "C:\a"; a folder with no separator gives an empty
  // parent.
  parent = cut == std::string::npos ? std::string() : parent.substr(0, cut);
  std::string target = parent + "\\MERVO_override\\OVERRIDE_TARGET";
  int fd = ::open(fs::Resolve(target).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  bool readable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  if (!readable) return {};
  return target.substr(0, target.size() - std::string("OVERRIDE_TARGET").size());
}
