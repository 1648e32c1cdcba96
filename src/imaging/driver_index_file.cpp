// "config/driver_files.txt": written whole through a temporary file, read in one pass that
// never looks past the end of the text, whatever COUNT claims.
#include "imaging/driver_index_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "imaging/driver_index.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// How often the load shows its progress: a status line per record would flood the console.
constexpr int kProgressStep = 500;

// The class words in the order the class line is written.
constexpr DriverBitWord kClassWords[] = {
    {2, "PCI"}, {128, "PCMCIA"}, {4, "USB"}, {8, "HID"}, {16, "HDAUDIO"}, {32, "MONITOR"}, {64, "ACPI"},
};
// Class bit 1 stands for OTHER: ClassLine writes the word when this bit is set or no class word
// matched, and the reader takes it back through kOtherWord, which is kept apart from kClassWords
// so that Words never writes it twice.
constexpr uint32_t kOtherBit = 1;
constexpr DriverBitWord kOtherWord[] = {{kOtherBit, "OTHER"}};

template <size_t N>
std::string Words(const DriverBitWord (&words)[N], uint32_t bits) {
  std::string out;
  for (const DriverBitWord& w : words) {
    if (bits & w.bit) out += std::string(w.word) + " ";
  }
  return out;
}

template <size_t N>
uint32_t BitsOfWords(const DriverBitWord (&words)[N], const std::string& text) {
  uint32_t bits = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    for (const DriverBitWord& w : words) {
      if (word == w.word) bits |= w.bit;
    }
    at = end + 1;
  }
  return bits;
}

// A text kept on one line of the file.
std::string OneLine(std::string text) {
  // A line break inside a path or ID would be read as the next field and shift every later line of
  // the record.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// For example, bits 0 give "OTHER ", and bits 1|2 give "PCI OTHER ".
std::string ClassLine(uint32_t class_bits) {
  std::string line = Words(kClassWords, class_bits);
  if ((class_bits & kOtherBit) || line.empty()) line += "OTHER ";
  return line;
}

// Reads one line at a time; a line counts only when its "\n" is there, so a text cut off
// in the middle of a line never yields a shortened path or ID. A "\r" before the "\n" is
// no part of the line: a file saved with CR LF line ends reads as one saved with LF.
class LineReader {
 public:
  // Keeps only a reference, so the text must outlive the reader.
  explicit LineReader(const std::string& text) : text_(text) {}
  bool Next(std::string& line) {
    size_t eol = text_.find('\n', at_);
    if (eol == std::string::npos) return false;
    // The check eol > at_ keeps an empty line from looking before its own start.
    size_t end = eol > at_ && text_[eol - 1] == '\r' ? eol - 1 : eol;
    line = text_.substr(at_, end - at_);
    at_ = eol + 1;
    return true;
  }
  // Skips blank lines, LF or CR LF, between entry lines. A lone "\r" with no "\n" after it stops
  // the skip, and the following Next then takes it as part of the line.
  void SkipLineEnds() {
    while (at_ < text_.size() && (text_[at_] == '\n' || (text_[at_] == '\r' && at_ + 1 < text_.size() &&
                                                          text_[at_ + 1] == '\n'))) {
      ++at_;
    }
  }
  // Moves to the line after the next line that begins with "[DRIVER_"; the text inside a
  // line (a path, a parse time) never starts a record.
  bool NextRecord() {
    size_t header = text_.find("[DRIVER_", at_);
    // A header counts only at the text's start or right after a "\n".
    while (header != std::string::npos && header > 0 && text_[header - 1] != '\n') {
      header = text_.find("[DRIVER_", header + 1);
    }
    if (header == std::string::npos) return false;
    at_ = header;
    std::string skipped;
    // Consumes the header line itself; this fails when the header line has no "\n", as in a file
    // cut off there.
    return Next(skipped);
  }
  size_t Position() const { return at_; }
  void Seek(size_t at) { at_ = at; }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// An entry line reads "ARCH | OS | ID". Without a first "|" only the architecture is read, and
// without a second the ID stays empty. Leading "*" marks are dropped, and the ID is upper-cased
// and cut to kDriverFieldLimit.
DriverIdEntry ParseEntryLine(const std::string& line) {
  DriverIdEntry entry;
  size_t bar = line.find('|');
  entry.architecture_bits = BitsOfWords(kArchitectureWords, line.substr(0, bar));
  if (bar != std::string::npos) {
    size_t os_start = bar + 1;
    if (os_start < line.size() && line[os_start] == ' ') ++os_start;
    size_t second = line.find('|', os_start);
    entry.os_bits = BitsOfWords(kOsWords, line.substr(os_start, second == std::string::npos ? std::string::npos : second - os_start));
    if (second != std::string::npos) {
      size_t id_start = second + 1;
      if (id_start < line.size() && line[id_start] == ' ') ++id_start;
      while (id_start < line.size() && line[id_start] == '*') ++id_start;
      entry.id = line.substr(id_start, kDriverFieldLimit);
      SetCase(entry.id, 1);
    }
  }
  // An entry whose OS text holds no known word counts for any OS.
  if (entry.os_bits == 0) entry.os_bits = kOsAny;
  return entry;
}

// Five fixed lines come first (path, manufacturer, class, time, count), then the entry lines.
// False when any line lacks its "\n"; the caller then drops the record and stops.
bool ParseRecord(LineReader& reader, DriverRecord& record) {
  std::string class_line, time_line, count_line;
  if (!reader.Next(record.inf_path) || !reader.Next(record.manufacturer) || !reader.Next(class_line) ||
      !reader.Next(time_line) || !reader.Next(count_line)) {
    return false;
  }
  record.inf_path.resize(std::min(record.inf_path.size(), kDriverFieldLimit));
  record.manufacturer.resize(std::min(record.manufacturer.size(), kDriverFieldLimit));
  // kClassWords has no OTHER, so the class line is also matched against kOtherWord.
  record.class_bits = BitsOfWords(kClassWords, class_line) | BitsOfWords(kOtherWord, class_line);

  // Only the first word of the time line is read, as hex, matching how FormatDriverIndex writes
  // it. A blank line leaves the time at its default.
  size_t word = time_line.find_first_not_of(" \t");
  if (word != std::string::npos) {
    record.package_time = ParseIniHex64Word(time_line.substr(word, time_line.find_first_of(" \t", word) - word));
  }

  // The count is taken after the "=" of "HWIDNUM = n". A line with no "=" gives 0 entries, and a
  // negative count runs the loop zero times.
  long long count = 0;
  size_t equals = count_line.find('=');
  if (equals != std::string::npos) count = std::strtoll(count_line.c_str() + equals + 1, nullptr, 10);
  for (long long i = 0; i < count; ++i) {
    std::string line;
    reader.SkipLineEnds();
    if (!reader.Next(line)) return false;
    DriverIdEntry entry = ParseEntryLine(line);
    // A record's architecture and OS bits are not stored in the file; they are rebuilt as the
    // union of its entries' bits.
    record.architecture_bits |= entry.architecture_bits;
    record.os_bits |= entry.os_bits;
    record.entries.push_back(std::move(entry));
  }
  return true;
}

// Set while the start-up load runs.
std::atomic<bool> g_loading{false};

}  // namespace

// For example, 3,725,000 ms is 3725 s, which gives "01:02:05". Hours do not wrap at 24.
std::string DriverElapsedText(int64_t ms) {
  int64_t seconds = ms / 1000;
  return FormatText("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60));
}

std::string FormatDriverIndex(const DriverIndex& index) {
  std::string out = "[STATS]\n";
  out += FormatText("DIRECTORIES     = %d\n", index.directories);
  out += FormatText("PARSED_TIME     = \"%s\"\n", IniSafeString(index.parsed_time).c_str());
  out += FormatText("COUNT           = %d\n\n", static_cast<int>(index.records.size()));
  for (size_t i = 0; i < index.records.size(); ++i) {
    const DriverRecord& record = index.records[i];
    // The number is the record's position. The reader never checks it; it only looks for
    // "[DRIVER_" at the start of a line.
    out += FormatText("[DRIVER_%07d]\n", static_cast<int>(i));
    out += OneLine(record.inf_path) + "\n";
    out += OneLine(record.manufacturer) + "\n";
    out += ClassLine(record.class_bits) + "\n";
    out += FormatText("%" PRIX64 "\n", static_cast<uint64_t>(record.package_time));
    out += FormatText("HWIDNUM    = %d\n", static_cast<int>(record.entries.size()));
    for (const DriverIdEntry& entry : record.entries) {
      std::string id = OneLine(entry.id);
      // IDs are upper-cased on writing as well as on reading, so a saved and reloaded index
      // compares IDs the same way.
      SetCase(id, 1);
      out += Words(kArchitectureWords, entry.architecture_bits) + " | " + Words(kOsWords, entry.os_bits) + " | " + id +
             "\n";
    }
    out += "\n";
  }
  return out;
}

DriverIndex ParseDriverIndex(const std::string& text, int* short_by, const std::function<void(int)>& progress) {
  DriverIndex index;
  int count = 0;
  GetIniValue(text, "[STATS]", "DIRECTORIES", index.directories);
  GetIniValue(text, "[STATS]", "PARSED_TIME", index.parsed_time);
  GetIniValue(text, "[STATS]", "COUNT", count);
  LineReader reader(text);
  int read = 0;
  // Stops at COUNT even when the text holds more records, or at the first record cut off. Records
  // after a cut-off one are not read.
  while (read < count && reader.NextRecord()) {
    DriverRecord record;
    if (!ParseRecord(reader, record)) break;
    index.records.push_back(std::move(record));
    ++read;
    // For example, with COUNT = 1200, progress hears 500, 1000 and 1200.
    if (progress && (read % kProgressStep == 0 || read == count)) progress(read);
  }
  // When the text holds more records than COUNT, read equals count, so short_by is 0 rather than
  // negative.
  if (short_by != nullptr) *short_by = count > read ? count - read : 0;
  // Class lists are built once, after every record is in.
  BuildClassLists(index);
  return index;
}

bool SaveDriverIndex(const DriverIndex& index) {
  // Creating "config" first lets the first save succeed on a fresh install.
  fs::CreateDirectories("config");
  if (fs::SaveFile(fs::Resolve(kDriverIndexPath), FormatDriverIndex(index))) return true;
  WriteLogF(0, "Unable to save the driver index %s\n", kDriverIndexPath);
  return false;
}

std::string DriverStatisticsText(const DriverIndex& index) {
  std::string out = FormatText("%-7s: %-7d  %-7s: %s\r\n", "FOLDERS", index.directories, "TIME", index.parsed_time.c_str());
  out += FormatText("%-7s: %-7d\r\n-----------------------------------\r\n\r\n", "DRIVERS",
                    static_cast<int>(index.records.size()));
  // Two classes go on each line: a line break follows each odd class number.
  for (int c = 0; c < kDeviceClassCount; ++c) {
    out += FormatText("%-7s: %-7d  ", DeviceClass(c).name, static_cast<int>(index.classes[c].size()));
    if (c % 2 == 1) out += "\r\n";
  }
  return out;
}

DriverIndexFileState ReadDriverIndexBytes(std::string& bytes) {
  const std::string path = fs::Resolve(kDriverIndexPath);
  struct stat st;
  // Only a stat failure of "no such path" counts as missing. Other stat errors fall through to the
  // read, which then reports kUnreadable rather than letting an empty index be saved over the
  // file.
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return DriverIndexFileState::kMissing;
  if (!fs::ReadFile(path, bytes, kDriverIndexReadLimit)) return DriverIndexFileState::kUnreadable;
  return DriverIndexFileState::kLoaded;
}

DriverIndexFileState ReadDriverIndexFile(DriverIndex& index, int* short_by,
                                         const std::function<void(int)>& progress) {
  index = DriverIndex();
  if (short_by != nullptr) *short_by = 0;
  std::string text;
  const DriverIndexFileState state = ReadDriverIndexBytes(text);
  if (state == DriverIndexFileState::kMissing) return state;
  if (state == DriverIndexFileState::kUnreadable) {
    // errno is saved before the stat calls below can change it.
    const int error = errno;
    const std::string path = fs::Resolve(kDriverIndexPath);
    struct stat st;
    std::string why = std::strerror(error);
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) why = "not a regular file";
    else if (::stat(path.c_str(), &st) == 0 && static_cast<uintmax_t>(st.st_size) > kDriverIndexReadLimit) {
      why = FormatText("larger than %d MB", static_cast<int>(kDriverIndexReadLimit >> 20));
    }
    WriteLogF(0, "Cannot read the driver index %s: %s\n", kDriverIndexPath, why.c_str());
    return DriverIndexFileState::kUnreadable;
  }
  int missing = 0;
  // An empty file skips the parse and leaves the empty index set above.
  if (!text.empty()) index = ParseDriverIndex(text, &missing, progress);
  if (missing > 0) {
    WriteLogF(0, "%s is short: %d of its records are missing, %d loaded\n", kDriverIndexPath, missing,
              static_cast<int>(index.records.size()));
  }
  if (short_by != nullptr) *short_by = missing;
  return DriverIndexFileState::kLoaded;
}

bool DriverDatabaseLoading() { return g_loading; }

void LoadDriverDatabase() {
  // An import or reindex asked for meanwhile is turned away: it would start from the empty
  // index in force before the load, and the load would then replace what it published.
  g_loading = true;
  // g_loading is set before this lock is taken, so DriverDatabaseLoading already reports true
  // while the load waits here for a running import or reindex.
  std::lock_guard<std::mutex> running(DriverRunMutex());
  Console& console = GetConsole();
  console.SetStatus("Loading Driver Database");
  const int64_t start = SteadyNowMs();
  auto index = std::make_shared<DriverIndex>();
  // The returned state is not checked: a missing or unreadable file leaves the empty index that
  // ReadDriverIndexFile starts from, which is then published.
  ReadDriverIndexFile(*index, nullptr, [&console](int read) {
    console.SetStatus(FormatText("Loading Database entry %d", read));
  });
  console.SetStatus(FormatText("%d Entries loaded in: ", static_cast<int>(index->records.size())) +
                    DriverElapsedText(SteadyNowMs() - start));
  PublishDriverIndex(std::move(index));
  // Cleared only after the publish and while the run mutex is still held, so a later import starts
  // from the loaded index.
  g_loading = false;
}
