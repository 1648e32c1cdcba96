/*
 * Copies a client-named file out of the override folder into a place the client may write. FileOp
 * parses the request, resolves the source under the resolved override folder and asks
 * FileOpDestination where the copy may land. Only when both paths exist does it create the
 * destination's parent folders, read the whole source into memory and save it. FileOpDestination
 * walks the client's text from the server folder with Walk, then takes a path below the override
 * folder, or a path at least two names below one of the server folder's data folders. Failures are
 * logged and nothing is returned to the caller.
 */
#include "clientlink/file_op.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "clientlink/intake_parse.h"
#include "foundation/file_helpers.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

using Names = std::vector<std::string>;

// The server folder's folders for what the server and its clients produce. Everything else
// there (settings the server obeys, the boot tree, programs) stays out of clients' reach.
constexpr const char* kDataFolders[] = {"logs", "reports", "labels", "Database", "Temp"};

// The names of `start` followed by those of `text`, each `..` taking one back; nothing when
// `text` climbs above the root or names a drive.
std::optional<Names> Walk(const std::string& start, const std::string& text) {
  // The start's names seed the walk, so `..` may step out of the start but never past the root:
  // start names a, b with text "../c" give a, c.
  Names names = fs::SplitComponents(start);
  for (const std::string& part : fs::SplitComponents(text)) {
    // A colon in any part, as in a drive letter, refuses the whole path.
    if (part.find(':') != std::string::npos) return std::nullopt;
    if (part == ".") continue;
    if (part == "..") {
      // A `..` with no names left would climb above the root.
      if (names.empty()) return std::nullopt;
      names.pop_back();
    } else {
      names.push_back(part);
    }
  }
  return names;
}

bool IsDataFolder(const std::string& name) {
  for (const char* folder : kDataFolders) {
    if (fs::EqualsIgnoreCase(name, folder)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> FileOpDestination(const std::string& server_folder, const std::string& override_folder,
                                             const std::string& text) {
  // Empty and absolute texts are refused before any walk.
  if (text.empty() || text[0] == '/' || text[0] == '\\') return std::nullopt;
  std::optional<Names> path = Walk(server_folder, text);
  if (!path) return std::nullopt;
  // The override folder is tried first; a path not below it falls through to the data-folder
  // check.
  if (!override_folder.empty()) {
    if (std::optional<Names> rest = fs::NamesBelow(*path, fs::SplitComponents(override_folder))) {
      // ResolveUnder's answer is returned as it is, so a refusal here refuses the copy without
      // trying the data folders.
      return fs::ResolveUnder(override_folder, fs::JoinNames(*rest));
    }
  }
  std::optional<Names> rest = fs::NamesBelow(*path, fs::SplitComponents(server_folder));
  // The rest must hold a data folder and at least one name below it: "Temp/a.txt" passes, while
  // "Temp" alone or "boot/x" give nothing.
  if (!rest || rest->size() < 2 || !IsDataFolder(rest->front())) return std::nullopt;
  // The data folder keeps the client's spelling; the names after it (from index 1) are resolved
  // under it.
  return fs::ResolveUnder(server_folder + "/" + rest->front(), fs::JoinNames(*rest, 1));
}

void FileOp(const std::string& data) {
  FileOperation op = ParseFileOperation(data);
  // Only a COPYFILE whose source and destination lines are both present does anything; anything
  // else returns silently.
  if (!op.copy || op.source.empty() || op.destination.empty()) return;
  const ProcessState& state = State();
  std::optional<std::string> source;
  // With no override folder the source stays empty, so the copy is refused and logged.
  if (!state.override_folder.empty()) source = fs::ResolveUnder(fs::Resolve(state.override_folder), op.source);
  std::optional<std::string> destination =
      FileOpDestination(state.server_folder, state.override_folder, op.destination);
  if (!source || !destination) {
    WriteLogF(1, "COPYFILE refused: %s -> %s\n", op.source.c_str(), op.destination.c_str());
    return;
  }
  // A destination with no slash needs no parent folders.
  size_t slash = destination->find_last_of('/');
  if (slash != std::string::npos) MakeDirectories(destination->substr(0, slash));
  int fd = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    WriteLogF(0, "COPYFILE error %d\n", errno);
    return;
  }
  std::string bytes;
  char piece[65536];
  ssize_t n;
  while ((n = ::read(fd, piece, sizeof piece)) > 0) bytes.append(piece, static_cast<size_t>(n));
  // errno is taken before close, which could change it; a read that ended at end of file leaves 0.
  int read_error = n < 0 ? errno : 0;
  ::close(fd);
  if (read_error != 0 || !fs::SaveFile(*destination, bytes)) {
    // A failed save logs errno as the save left it.
    WriteLogF(0, "COPYFILE error %d\n", read_error != 0 ? read_error : errno);
  }
}
