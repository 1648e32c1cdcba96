// Files and paths at the file-system boundary. Path texts keep the Windows form they are
// built in ("config\dhcp.ini"); only these helpers map them onto the Linux file system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace fs {

// Maps a path text onto the file system: `\` becomes `/`, repeated separators collapse, and
// each component that does not exist under its exact name takes the first existing name
// that matches it ignoring case. Components below a missing folder stay as given.
std::string Resolve(const std::string& text);

// The names of a path text between its separators (`\` or `/`); empty names are dropped.
std::vector<std::string> SplitComponents(const std::string& text);

// The names of `path` after those of `folder` when `path` lies below it (not the folder
// itself), comparing names ignoring case.
std::optional<std::vector<std::string>> NamesBelow(const std::vector<std::string>& path,
                                                   const std::vector<std::string>& folder);
// Names from `from` on joined with "/".
std::string JoinNames(const std::vector<std::string>& names, size_t from = 0);

// Resolves `text` (from a client, a device, a record or a file) below `base`. Refuses, with
// nothing, an absolute path, a drive letter, any `..` component, or a result that a symbolic
// link takes outside `base`. An empty text gives `base` itself.
std::optional<std::string> ResolveUnder(const std::string& base, const std::string& text);

// One name part made from a record value (serial number, asset id, profile name): path
// separators, drive colons, wildcard and control characters become `_`, and a part that
// would be "." or ".." (or empty) becomes "_". The same cleaner serves writers and look-ups.
std::string CleanNamePart(const std::string& value);

// Whether a name (from a file or a client) is one file name: no path separator and no "..",
// so it cannot climb out of, or name another, folder.
bool IsPlainFileName(const std::string& name);

// Whole-file save: writes a temporary file in the same folder, flushes it and renames it
// over `path`, so readers see the old or the new content, never a part. Returns false when
// any step fails; the old file is then untouched. `mode` is the file's permission bits from
// its first byte on (0600 for files only the server's user may read); where the file system
// refuses a mode other than 0600, the file keeps the one it gives.
bool SaveFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// Appends `bytes` to the file (made when missing) and syncs it: true once they are on disk.
bool AppendFileSynced(const std::string& path, const std::string& bytes);

// As SaveFile, with every lone LF written as CR LF (the text form Windows clients read).
bool SaveText(const std::string& path, const std::string& text);

// LF to CR LF, leaving existing CR LF pairs alone.
std::string ToCrLf(const std::string& text);
// Each CR LF pair to LF; a lone CR stays.
std::string FromCrLf(const std::string& text);

// Most bytes a whole-file read takes unless the caller passes a smaller limit.
constexpr size_t kReadLimit = 64u << 20;

// Reads a whole regular file of at most `limit` bytes. ReadText also turns each CR LF into
// LF. False when it cannot be read, is no regular file (a FIFO or device never blocks or
// streams: the open does not wait and the kind is checked first) or holds more than `limit`.
bool ReadFile(const std::string& path, std::string& bytes, size_t limit = kReadLimit);
bool ReadText(const std::string& path, std::string& text, size_t limit = kReadLimit);
// The first `limit` bytes of a regular file: a larger file is read in part, a FIFO or a
// folder not at all. False when it cannot be read.
bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// A regular file holding at least one byte, found without reading it (a FIFO or a folder
// is not one).
bool IsNonEmptyFile(const std::string& path);

// Creates the folder with all missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);

// Names in a folder (no "." or ".."), sorted ignoring case. Empty when it cannot be read.
std::vector<std::string> ListSorted(const std::string& folder);
// The names, without their extension, of the regular files (or links to them) in `folder`
// whose names end in `extension` ignoring case, sorted ignoring case. A name that is only
// the extension (".scr") is skipped. Empty when the folder cannot be read.
std::vector<std::string> ListFileNamesWithExtension(const std::string& folder, const std::string& extension);

// ASCII comparison ignoring case, as Windows file names compare.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
// Whether `text` ends with `end`, ignoring case as EqualsIgnoreCase does.
bool EndsWithIgnoreCase(const std::string& text, const std::string& end);
bool LessIgnoreCase(const std::string& a, const std::string& b);

}  // namespace fs
