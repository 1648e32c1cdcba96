// A file written beside its final name and renamed over it once complete, for files too
// large to hold in memory (fs::SaveFile serves the small ones).
#pragma once

#include <cstddef>
#include <string>

class StagedFile {
 public:
  // Creates the hidden temporary ".<name>.XXXXXX" in the folder of `target` (a file-system
  // path). Ok() tells whether that worked; Error() then holds errno.
  explicit StagedFile(std::string target);
  // Removes the temporary file unless Commit succeeded.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool Ok() const { return fd_ >= 0; }
  int Error() const { return error_; }
  const std::string& TempPath() const { return temp_; }

  // Appends all `size` bytes; false (Error() set) when the disk refuses them.
  bool Write(const char* data, size_t size);
  // Flushes, closes and renames the file over the target (replacing a file, or a link
  // itself rather than what it points at). False with Error() set when a step fails.
  bool Commit();

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};
