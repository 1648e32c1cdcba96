/*
 * Checks one script line, or a file's COUNT, without running anything, and returns a reason where
 * empty means the line may run. ScriptLineFault splits the line, looks up its command and
 * subcommand in the database or HTTP word lists, then checks quotes, comma pairs and CREATE names.
 * IF lines get their own check for operands and a closing brace. The engine applies these checks
 * before each line it runs, and CheckScript applies them to whole files.
 */
#include "erp/script_check.h"

#include "erp/script_words.h"
#include "foundation/log.h"

namespace {

// The split puts IF's left operand in `sub` and "op right" in `rest`, so a blank inside `rest` is
// what shows a right operand exists: "IF a == b" gives rest "== b".
std::string IfFault(const std::vector<std::string>& lines, size_t index, const ScriptLineWords& words) {
  size_t blank = words.rest.find_first_of(" \t");
  if (words.sub.empty() || blank == std::string::npos)
    return "IF needs a left operand, an operator and a right operand";
  if (!QuotesClosed(lines[index])) return "missing quote";
  // ScriptBlockClose returns lines.size() when no closing line follows, which marks the missing
  // "}".
  if (ScriptBlockClose(lines, index) == lines.size()) return "no } after IF";
  return {};
}

}  // namespace

std::string ScriptLineFault(const std::vector<std::string>& lines, size_t index, bool database) {
  const std::string& line = lines[index];
  ScriptLineWords words = SplitScriptLine(line);
  if (words.command.empty()) return {};
  int command = ScriptCommandPosition(words.command, database);
  // kCmdNone: the word is not in the command list for this kind of script.
  if (command == kCmdNone) return "unknown word " + words.command;
  if (command == kCmdIf) return IfFault(lines, index, words);
  // A blank line and "}" take no subcommand, so nothing more is checked.
  if (command == kCmdBlankLine || command == kCmdCloseBlock) return {};
  int sub = ScriptSubcommandIndex(command, words.sub, database);
  // A negative index means no match; the message tells an absent subcommand apart from an unknown
  // one.
  if (sub < 0) return words.sub.empty() ? "no subcommand after " + words.command : "unknown word " + words.sub;
  if (!QuotesClosed(line)) return "missing quote";
  std::string first, second;
  if (ScriptSubcommandTakesPair(command, sub) && !SplitOperands(words.rest, first, second)) return "missing comma";
  if (command == kCmdVariable && sub == kVarCreate && words.rest.empty()) return "CREATE needs a name";
  return {};
}

std::vector<ScriptFault> ScriptCountFaults(const ScriptFile& file) {
  int present = static_cast<int>(file.lines.size());
  // The 1,000 cap is checked first, so a COUNT of 1,500 in a 10-line file reports the cap, not the
  // shortfall. Each fault is placed at `present`, the index of the first line that will not run.
  if (file.count > kMaxScriptLines) {
    return {{present, FormatText("COUNT %d is above %d lines", file.count, kMaxScriptLines)}};
  }
  if (file.count > present)
    return {{present, FormatText("COUNT %d is above the %d lines of the file", file.count, present)}};
  return {};
}
