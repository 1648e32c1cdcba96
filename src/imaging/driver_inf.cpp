// INF files: the manufacturer section names the models sections, whose lines carry the
// hardware IDs. The text is searched as it stands; every search stays inside it.
#include "imaging/driver_inf.h"

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"

namespace {

constexpr size_t kDecorationLimit = 32;

struct SectionBits {
  uint32_t architecture;
  uint32_t os;
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// UTF-16LE after a byte-order mark keeps the low byte of each unit; other text is 8-bit.
std::string InfText(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
  std::string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
  return text;
}

// The lines from `begin` up to the next "[" (or the text's end).
std::vector<std::string> SectionLines(const std::string& text, size_t begin) {
  std::vector<std::string> lines;
  if (begin > text.size()) return lines;
  size_t end = text.find('[', begin);
  if (end == std::string::npos) end = text.size();
  while (begin < end) {
    size_t eol = text.find('\n', begin);
    if (eol == std::string::npos || eol > end) eol = end;
    lines.push_back(text.substr(begin, eol - begin));
    begin = eol + 1;
  }
  return lines;
}

// The first occurrence of `header` that no ";" before it on its line comments out.
size_t FindLiveHeader(const std::string& text, const std::string& header) {
  size_t at = text.find(header);
  while (at != std::string::npos) {
    size_t line_start = text.rfind('\n', at);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    if (text.find(';', line_start) >= at) return at;
    at = text.find(header, at + header.size());
  }
  return std::string::npos;
}

// The manufacturer section's lines; without a header, the lines from the second line up to
// the text's first "[" (none when the first line holds it).
std::vector<std::string> ManufacturerLines(const std::string& text) {
  for (const char* header : {"[Manufacturer]", "[manufacturer]", "[MANUFACTURER]"}) {
    size_t at = FindLiveHeader(text, header);
    if (at != std::string::npos) return SectionLines(text, at + std::char_traits<char>::length(header));
  }
  size_t second_line = text.find('\n');
  if (second_line == std::string::npos || text.find('[') < second_line) return {};
  return SectionLines(text, second_line + 1);
}

SectionBits DecorationBits(const std::string& decoration) {
  SectionBits bits{kArchX86, kOsAny};
  if (Contains(decoration, "x86")) bits.architecture = kArchX86;
  else if (Contains(decoration, "amd64")) bits.architecture = kArchX64;
  else if (Contains(decoration, "ia64")) bits.architecture = kArchIa64;
  if (Contains(decoration, ".6.0")) bits.os = kOsVista | kOs2008;
  else if (Contains(decoration, ".6.1")) bits.os = kOsWin7 | kOs2008R2;
  else if (Contains(decoration, ".6.2") || Contains(decoration, ".6.3")) bits.os = kOsWin8 | kOs2012;
  else if (Contains(decoration, ".10.0")) bits.os = kOsWin10;
  return bits;
}

// Splits `text` at any of `separators` (blanks count as a space), dropping empty tokens.
std::vector<std::string> Tokens(const std::string& text, const char* separators) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (std::char_traits<char>::find(separators, std::char_traits<char>::length(separators), c) != nullptr ||
        IsBlank(c)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

void AddId(const std::string& id, const SectionBits& bits, DriverRecord& record) {
  for (DriverIdEntry& entry : record.entries) {
    if (entry.id != id) continue;
    if (!(entry.os_bits & bits.os) || !(entry.architecture_bits & bits.architecture)) {
      entry.os_bits |= bits.os;
      entry.architecture_bits |= bits.architecture;
      record.os_bits |= bits.os;
      record.architecture_bits |= bits.architecture;
    }
    record.class_bits |= ClassBitOfId(id);
    return;
  }
  record.entries.push_back(DriverIdEntry{bits.os, bits.architecture, id});
  record.os_bits |= bits.os;
  record.architecture_bits |= bits.architecture;
  std::string upper = id;
  SetCase(upper, 1);
  record.class_bits |= ClassBitOfId(upper);
}

// One models-section line: the IDs after its first comma, up to a ";" comment.
void ReadModelsLine(const std::string& raw, const SectionBits& bits, DriverRecord& record) {
  std::string line = TrimWhiteSpace(raw);
  if (line.empty() || line[0] == ';') return;
  line = line.substr(0, line.find(';'));
  size_t comma = line.find(',');
  if (comma == std::string::npos) return;
  size_t start = comma + 1;
  while (start < line.size() && (IsBlank(line[start]) || line[start] == '*')) ++start;
  for (std::string id : Tokens(line.substr(start), ",;\n")) {
    TrimText(id);
    if (!id.empty() && id[0] == '*') id.erase(0, 1);
    if (id.empty()) continue;
    AddId(id.substr(0, kDriverFieldLimit), bits, record);
  }
}

void ReadModelsSection(const std::string& text, const std::string& header, const SectionBits& bits,
                       DriverRecord& record) {
  size_t at = text.find(header);
  if (at == std::string::npos) return;
  for (const std::string& line : SectionLines(text, at + header.size())) ReadModelsLine(line, bits, record);
}

// The manufacturer of a models-section name: leading "_" skipped, cut at the first "_" or
// ".", and made folder-safe.
std::string ManufacturerOf(const std::string& name) {
  size_t start = name.find_first_not_of('_');
  if (start == std::string::npos) return {};
  const std::string maker = name.substr(start, name.find_first_of("_.", start) - start).substr(0, kDriverFieldLimit);
  return maker.empty() ? maker : ManufacturerFolderName(maker);
}

void ReadManufacturerLine(const std::string& text, const std::string& raw, DriverRecord& record) {
  // The comment mark is looked for before the trim, which would take a leading ";" away.
  std::string line = TrimWhiteSpace(raw);
  if (line.empty() || line[0] == ';') return;
  TrimText(line);
  size_t value = line.find('=');
  if (value == std::string::npos) value = line.find('"');
  if (value == std::string::npos) return;
  size_t start = value + 1;
  while (start < line.size() && IsBlank(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end]) && std::string(",\n;-\"").find(line[end]) == std::string::npos) ++end;
  const std::string name = line.substr(start, end - start);

  if (record.manufacturer.empty()) {
    if (name.empty()) {
      WriteLogF(0, "No Manufacturer:  %s\n", record.inf_path.c_str());
      record.manufacturer = "Unknown";
    } else {
      record.manufacturer = ManufacturerOf(name);
    }
  }

  std::vector<std::string> decorations;
  bool name_ended_line = end >= line.size() || line[end] == '"' || line[end] == ';';
  if (!name_ended_line) {
    std::string rest = line.substr(end);
    for (const std::string& token : Tokens(rest.substr(0, rest.find(';')), ",\n;-")) {
      if (token.size() < kDecorationLimit) decorations.push_back(token);
    }
  }

  ReadModelsSection(text, "[" + name + "]", SectionBits{kArchX86, kOsAny}, record);
  for (const std::string& decoration : decorations) {
    ReadModelsSection(text, "[" + name + "." + decoration + "]", DecorationBits(decoration), record);
  }
}

}  // namespace

std::string ManufacturerFolderName(const std::string& manufacturer) {
  std::string name = manufacturer;
  for (char& c : name) {
    if (c == '\\' || c == '/' || c == ':') c = '_';
  }
  if (name.empty()) return "Unknown";
  if (name.find_first_not_of('.') == std::string::npos) return std::string(name.size(), '_');
  return name;
}

void ParseDriverInfText(const std::string& bytes, DriverRecord& record) {
  const std::string text = InfText(bytes);
  for (const std::string& line : ManufacturerLines(text)) ReadManufacturerLine(text, line, record);
}

bool ParseDriverInf(const std::string& path, const std::string& inf_path_text, int64_t package_time,
                    bool reindex, std::vector<DriverRecord>& records) {
  std::string bytes;
  if (!fs::ReadFile(path, bytes) || bytes.empty()) return false;
  DriverRecord record;
  record.inf_path = inf_path_text;
  if (reindex) {
    // The walk may name the folder in either case and with either separator.
    std::string upper = inf_path_text;
    SetCase(upper, 1);
    for (char& c : upper) {
      if (c == '/') c = '\\';
    }
    size_t from = upper.find("WIM\\DRIVERS");
    if (from != std::string::npos) {
      record.inf_path = inf_path_text.substr(from);
      ToBackslashes(record.inf_path);
    }
  }
  record.inf_path = record.inf_path.substr(0, kDriverFieldLimit);
  record.package_time = package_time;
  record.to_copy = 1;
  ParseDriverInfText(bytes, record);
  records.push_back(std::move(record));
  return true;
}
