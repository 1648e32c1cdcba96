/*
 * Keeps the boot files in an immutable shared snapshot that readers take with an atomic load. A
 * build reads every table entry into fresh records, each carrying its bytes and a prepared HTTP
 * answer over the same bytes, then atomically swaps the snapshot in. Builds, reloads and clears
 * serialize on one mutex and track whether a build has happened, which decides whether ensure and
 * reload do anything.
 */
#include "netboot/tftp_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

std::mutex g_build_mutex;
std::shared_ptr<const TftpCache> g_cache = std::make_shared<const TftpCache>();
// Whether the snapshot in use comes from a build (even one that found no file); guarded by
// g_build_mutex.
bool g_built = false;

// Names the architecture codes of the table for the log; any other code gives null and is logged
// as Type followed by the number.
const char* TypeName(int type) {
  switch (type) {
    case 0: return "";
    case 6: return "x86";
    case 9: return "x64";
    case 11: return "arm64";
    default: return nullptr;
  }
}

void LogTable(const TftpCache& cache, const TftpImages& images) {
  std::string text = "\nTFTP cached files\n----------------------------------------------------------\n";
  for (size_t i = 0; i < cache.records.size(); ++i) {
    const TftpCacheRecord& r = cache.records[i];
    const char* name = TypeName(r.type);
    std::string type = name ? name : FormatText("Type%d", r.type);
    std::string bytes = FormatText("%zu bytes", r.data->size());
    text += FormatText("  Cache %2zu:  %-5s  %8p  %16s  %s\n", i, type.c_str(), static_cast<const void*>(r.data->data()),
                       bytes.c_str(), r.path.c_str());
  }
  text += "\nTFTP uncached wims\n----------------------------------------------------------\n";
  // The image names are only logged; their files are not read into the cache.
  text += FormatText("  x86 wim:  TFTP\\x86\\sources\\%s\n", images.x86.c_str());
  text += FormatText("  x64 wim:  TFTP\\x64\\sources\\%s\n", images.x64.c_str());
  text += FormatText("arm64 wim:  TFTP\\arm64\\sources\\%s\n", images.arm64.c_str());
  text += "\n\n";
  WriteLog(text, 0);
}

}  // namespace

const TftpCacheRecord* TftpCache::FindByName(const std::string& name, int architecture) const {
  for (const TftpCacheRecord& r : records) {
    // Architecture 0 matches any record, and a type-0 record matches any architecture; a record
    // with no bytes or empty bytes never matches.
    if (r.name == name && (architecture == 0 || r.type == 0 || r.type == architecture) && r.data && !r.data->empty()) {
      return &r;
    }
  }
  return nullptr;
}

const TftpCacheRecord* TftpCache::FindByPath(const std::string& lower_path) const {
  for (const TftpCacheRecord& r : records) {
    if (r.path == lower_path && r.data && !r.data->empty()) return &r;
  }
  return nullptr;
}

const std::vector<TftpCacheEntry>& TftpCacheTable() {
  static const std::vector<TftpCacheEntry> table = {
      {"TFTP\\x64\\pxeboot.n12", 9},
      {"TFTP\\x64\\bootmgr.exe", 9},
      {"TFTP\\x64\\bootmgr", 9},
      {"TFTP\\x64\\bootx64.efi", 9},
      {"TFTP\\x64\\en-US\\bootx64.efi.MUI", 9},
      {"TFTP\\x64\\Boot\\BCD", 9},
      {"TFTP\\x64\\Boot\\BCD.efi", 9},
      {"TFTP\\x64\\Boot\\BCD_4K.efi", 9},
      {"TFTP\\x64\\Boot\\BCD_8K.efi", 9},
      {"TFTP\\x64\\Boot\\boot.sdi", 9},
      {"TFTP\\x64\\Boot\\Resources\\bootres.dll", 9},
      {"TFTP\\arm64\\EFI\\Boot\\bootaa64.efi", 11},
      {"TFTP\\arm64\\EFI\\Boot\\en-US\\bootaa64.efi.mui", 11},
      {"TFTP\\arm64\\Boot\\boot.sdi", 11},
      {"TFTP\\arm64\\EFI\\Boot\\BCD.efi", 11},
      {"TFTP\\arm64\\EFI\\Boot\\BCD_4K.efi", 11},
      {"TFTP\\arm64\\EFI\\Boot\\BCD_8K.efi", 11},
      {"TFTP\\arm64\\EFI\\Microsoft\\Boot\\Resources\\bootres.dll", 11},
      {"TFTP\\x86\\Boot\\Fonts\\wgl4_boot.ttf", 0},
      {"TFTP\\x86\\Boot\\Fonts\\segoe_slboot.ttf", 0},
      {"TFTP\\x86\\Boot\\Fonts\\segmono_boot.ttf", 0},
  };
  return table;
}

std::shared_ptr<const TftpCache> TftpCacheSnapshot() { return std::atomic_load(&g_cache); }

int TFTP_CacheFile(std::vector<TftpCacheRecord>& records, const std::string& root, const std::string& path, int type) {
  // The name is the part after the last slash or backslash; with neither, npos + 1 wraps to 0, so
  // the whole path is the name.
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  // A record of the same name and type that is already present is not read again, and this returns
  // 0 just as a failure does.
  for (const TftpCacheRecord& r : records) {
    if (r.name == name && r.type == type) return 0;
  }
  std::string disk = fs::Resolve(root + "/" + path);
  int fd = ::open(disk.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info{};
  // Only regular files are cached; a directory or a missing file logs and returns 0.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    WriteLogF(0, "Can not open file for TFTP Caching: %s\n", path.c_str());
    return 0;
  }
  // Files of 4 GiB or more are only logged here; they are still read whole.
  if (info.st_size >= (int64_t{1} << 32)) WriteLogF(0, "File %s needs 2 DWORDS!\n", path.c_str());
  std::string bytes;
  try {
    bytes.resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    WriteLogF(0, "TFTP_CacheFile failed to Allocate %lld bytes (error %d) for\n%s\n",
              static_cast<long long>(info.st_size), ENOMEM, path.c_str());
    ::close(fd);
    return 0;
  }
  size_t got = 0;
  while (got < bytes.size()) {
    // Reads in pieces of at most 1 MiB and retries on EINTR; an error or end of file before the
    // size fstat gave stops the loop.
    ssize_t n = ::read(fd, &bytes[got], std::min<size_t>(bytes.size() - got, 1 << 20));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) WriteLogF(0, "TFTP_CacheFile Read error: %d\n", errno);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // A short read, such as a file shrinking after fstat, caches nothing and alerts the console.
  if (got < bytes.size()) {
    GetConsole().Notify("err", "wimtest size error");
    return 0;
  }
  TftpCacheRecord record;
  record.path = LowerCase(path);
  record.name = name;
  record.type = type;
  record.data = std::make_shared<const std::string>(std::move(bytes));
  // The HTTP answer shares the record's byte buffer through the same shared pointer.
  HttpResponse answer;
  answer.content_type = "application/octet-stream";
  answer.shared_body = record.data;
  record.http_answer = HttpFront::Prepare(answer);
  records.push_back(std::move(record));
  return 1;
}

// Builds a new snapshot beside the one in use and swaps it in whole: readers meanwhile keep
// finding the files of the last build.
static int BuildLocked(const std::string& root, const TftpImages& images) {
  auto cache = std::make_shared<TftpCache>();
  for (const TftpCacheEntry& entry : TftpCacheTable()) {
    TFTP_CacheFile(cache->records, root, entry.path, entry.type);
  }
  int count = static_cast<int>(cache->records.size());
  int expected = static_cast<int>(TftpCacheTable().size());
  // Fewer records than table entries, from missing files or skipped duplicates, warns in the log
  // and on the console, but the partial cache is still swapped in.
  if (count < expected) {
    std::string text = FormatText(
        "Only %d support boot files were cached, but expected %d\r\nCheck your TFTP folder for media files", count, expected);
    WriteLog(text + "\n", 0);
    GetConsole().Notify("Files Missing??", text);
  }
  LogTable(*cache, images);
  std::atomic_store(&g_cache, std::shared_ptr<const TftpCache>(std::move(cache)));
  // This is set even when no file was read, so a later reload still rebuilds.
  g_built = true;
  return count;
}

int TFTP_CacheFiles(const std::string& root, const TftpImages& images) {
  std::lock_guard<std::mutex> lock(g_build_mutex);
  return BuildLocked(root, images);
}

void TftpEnsureCache(const std::string& root, const TftpImages& images) {
  std::lock_guard<std::mutex> lock(g_build_mutex);
  if (!g_built) BuildLocked(root, images);
}

int TftpReloadCache(const std::string& root, const TftpImages& images) {
  std::lock_guard<std::mutex> lock(g_build_mutex);
  // Returns -1 when no build has happened since the start or the last clear, so a reload leaves an
  // unbuilt cache unbuilt.
  return g_built ? BuildLocked(root, images) : -1;
}

void TftpClearCache() {
  std::lock_guard<std::mutex> lock(g_build_mutex);
  // Readers holding the old snapshot keep its bytes until they release it.
  std::atomic_store(&g_cache, std::make_shared<const TftpCache>());
  g_built = false;
  WriteLog("\nTFTP cached files cleared!\n\n", 0);
}
