#include "updates/unzip_update.h"

#include <unzip.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/log.h"
#include "platform/fs.h"
#include "updates/staged_file.h"

namespace {

constexpr size_t kEntryNameCapacity = 1024;
constexpr unsigned kPieceSize = 32 * 1024;

bool IsFolderEntry(const std::string& name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Copies the archive's current entry (already opened, and closed here) into `path`. False
// when the bytes cannot be read or written; the old file at `path` is then untouched.
bool CopyEntry(unzFile zip, const std::string& path, const std::string& name) {
  StagedFile out(path);
  if (!out.Ok()) {
    WriteLogF(0, "error opening %s\n", path.c_str());
    unzCloseCurrentFile(zip);
    return false;
  }
  std::vector<char> piece(kPieceSize);
  for (;;) {
    int n = unzReadCurrentFile(zip, piece.data(), kPieceSize);
    if (n == 0) break;
    if (n < 0) {
      WriteLogF(0, "error %d with zipfile in unzReadCurrentFile: %s\n", n, name.c_str());
      unzCloseCurrentFile(zip);
      return false;
    }
    if (!out.Write(piece.data(), static_cast<size_t>(n))) {
      WriteLogF(0, "error in writing extracted file %s (errno %d)\n", path.c_str(), out.Error());
      unzCloseCurrentFile(zip);
      return false;
    }
  }
  // The checksum is only known once the whole entry has been read.
  if (unzCloseCurrentFile(zip) != UNZ_OK) {
    WriteLogF(0, "error in closing %s\n", name.c_str());
    return false;
  }
  if (!out.Commit()) {
    WriteLogF(0, "error in writing extracted file %s (errno %d)\n", path.c_str(), out.Error());
    return false;
  }
  return true;
}

// Unpacks the current entry; false when it was refused or failed.
bool UnpackEntry(unzFile zip, const std::string& folder) {
  unz_file_info64 info;
  char name_area[kEntryNameCapacity];
  if (unzGetCurrentFileInfo64(zip, &info, name_area, sizeof name_area, nullptr, 0, nullptr, 0) != UNZ_OK) {
    WriteLog("error in zipfile with unzGetCurrentFileInfo\n", 0);
    return false;
  }
  if (info.size_filename >= sizeof name_area) {
    WriteLog("Zip entry refused: its name is too long\n", 0);
    return false;
  }
  std::string name(name_area, info.size_filename);
  // A NUL would cut the name after the check, so such a name is refused whole.
  std::optional<std::string> path;
  if (name.find('\0') == std::string::npos) path = fs::ResolveUnder(folder, name);
  if (!path) {
    WriteLogF(0, "Zip entry refused (outside %s): %s\n", folder.c_str(), name.c_str());
    return false;
  }
  if (IsFolderEntry(name)) {
    if (fs::CreateDirectories(*path)) return true;
    WriteLogF(0, "error creating folder %s\n", path->c_str());
    return false;
  }
  if (!fs::CreateDirectories(ParentOf(*path))) {
    WriteLogF(0, "error creating folder %s\n", ParentOf(*path).c_str());
    return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    WriteLogF(0, "error opening %s\n", name.c_str());
    return false;
  }
  return CopyEntry(zip, *path, name);
}

}  // namespace

int UnzipUpdate(const std::string& archive, const std::string& folder) {
  unzFile zip = unzOpen64(archive.c_str());
  if (zip == nullptr) {
    WriteLogF(0, "error opening %s\n", archive.c_str());
    return -1;
  }
  WriteLogF(0, "unzipping %s\n", archive.c_str());
  int failed = 0;
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    if (!UnpackEntry(zip, folder)) ++failed;
  }
  if (unzClose(zip) != UNZ_OK) WriteLogF(0, "error in closing %s\n", archive.c_str());
  return failed;
}
