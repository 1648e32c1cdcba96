// One line of an imaging script: built from the editor's fields and read back into them.
#include <tuple>
#include <utility>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "imaging/imaging_files.h"

namespace {

// The markers keep their surrounding spaces, matching the fixed text FormatScriptLine writes, so
// parsing splits where formatting joined.
constexpr const char* kTo = "  TO  ";
constexpr const char* kName = "  NAME: ";
constexpr const char* kLocation = "LOCATION: ";

// The text before and after the first `marker` (the whole text and nothing without one).
std::pair<std::string, std::string> SplitAt(const std::string& text, const std::string& marker) {
  size_t at = text.find(marker);
  if (at == std::string::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + marker.size())};
}

}  // namespace

bool IsCopyCommand(const std::string& command) { return command == "COPY_FILE" || command == "COPY_FOLDER"; }

std::string FormatScriptLine(const ScriptLine& line) {
  if (IsCopyCommand(line.command)) {
    // %-13s pads the command to 13 columns: "COPY_FILE" gets four spaces plus the separator space,
    // so sources line up.
    return FormatText("%-13s %s  TO  %s", line.command.c_str(), line.source.c_str(), line.dest.c_str());
  }
  if (line.command == "NEW_SHORTCUT") {
    return FormatText("%-13s %s  NAME: %s  LOCATION: %s", line.command.c_str(), line.source.c_str(),
                      line.dest.c_str(), line.location.c_str());
  }
  return FormatText("%-13s %s", line.command.c_str(), line.source.c_str());
}

ScriptLine ParseScriptLine(const std::string& text) {
  ScriptLine line;
  // Leading spaces are skipped; an empty or all-space line returns a ScriptLine whose fields are
  // all empty.
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return line;
  size_t end = text.find(' ', begin);
  line.command = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  // rest keeps its leading spaces: "COPY_FILE     a  TO  b" gives rest "     a  TO  b", which
  // splits into "     a" and "b"; the trims below remove the padding.
  std::string rest = end == std::string::npos ? std::string() : text.substr(end);
  if (IsCopyCommand(line.command)) {
    std::tie(line.source, line.dest) = SplitAt(rest, kTo);
  } else if (line.command == "NEW_SHORTCUT") {
    std::string named;
    std::tie(line.source, named) = SplitAt(rest, kName);
    // Without a NAME marker, named is empty, so dest and location stay empty; without LOCATION,
    // the whole named text becomes dest.
    std::tie(line.dest, line.location) = SplitAt(named, kLocation);
  } else {
    line.source = rest;
  }
  TrimText(line.source);
  TrimText(line.dest);
  TrimText(line.location);
  return line;
}
