/*
 * Turns one script line into its command, subcommand and operand text, and maps those words to
 * positions in tables for each script kind. SplitScriptLine cuts the line with NextWord, which
 * also skips the blanks after each word, so the remainder starts at its first non-blank character.
 * ScriptCommandPosition and ScriptSubcommandIndex then look the words up by exact match. The
 * command tables and the subcommand table share positions, so a command's position indexes its
 * subcommand list directly. Every table is a function-local static, so the references handed out
 * stay valid for the whole run.
 */
#include "erp/script_words.h"

#include <array>
#include <vector>

namespace {

const std::vector<std::string>& Subcommands(int command, bool database) {
  // Indexed by command positions 0 to 4; IF, BLANK_LINE and "}" (positions 5 to 7) fall outside it
  // and get the empty list.
  static const std::array<std::vector<std::string>, 5> http = {{
      {"CREATE", "ASSIGN", "APPEND", "BASE64_ENCODE", "GET_USERFIELDS"},
      {"SET_URL", "SET_REQUEST_TYPE", "SET_CONTENT_TYPE", "SET_AUTHORIZATION", "SET_HEADER", "BODY_ADD_OPEN_SET",
       "BODY_ADD_VALUE", "BODY_ADD_CLOSE_SET", "GET_VALUE", "EXECUTE", "FREE"},
      {"SET_TITLE", "SET_DESCRIPTION", "ADD_EDIT_FIELD", "ADD_COMBO_FIELD", "DISPLAY", "GET_FIELD_RESULT", "FREE"},
      {"ERASURE_METHOD", "PXE_PROFILE_NAME", "IMAGING", "GRADEFILE"},
      {"PROGRAM", "FIRMWARE_DOWNLOAD", "EXIT_SCRIPT", "EXIT_MERVOX"},
  }};
  static const std::vector<std::string> database_request = {"GET_VALUE"};
  static const std::vector<std::string> none;
  // The database check runs before the range check, so position 1 in a database script never
  // reaches the HTTP subcommands.
  if (command == kCmdRequest && database) return database_request;
  // kCmdNone (-1) and any other out-of-range position give the empty list rather than indexing
  // past the array.
  if (command < 0 || command >= static_cast<int>(http.size())) return none;
  return http[static_cast<size_t>(command)];
}

// Only space and tab count as blanks, so a carriage return stays part of the word it touches.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The word starting at `at` (after blanks) and where the blanks after it end.
std::string NextWord(const std::string& line, size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  size_t start = at;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  // The word is empty when the scan starts at or reaches the end, as for the subcommand of a line
  // holding only a command.
  std::string word = line.substr(start, at - start);
  while (at < line.size() && IsBlank(line[at])) ++at;
  return word;
}

}  // namespace

ScriptLineWords SplitScriptLine(const std::string& line) {
  ScriptLineWords words;
  size_t at = 0;
  words.command = NextWord(line, at);
  words.sub = NextWord(line, at);
  // Everything after the second word, with its leading blanks already skipped by NextWord; for
  // "SET IMAGING" this is empty.
  words.rest = line.substr(at);
  while (!words.rest.empty() && IsBlank(words.rest.back())) words.rest.pop_back();
  return words;
}

size_t ScriptBlockClose(const std::vector<std::string>& lines, size_t index) {
  // The scan starts after `index`, so the opening IF line itself is never matched, and the first
  // "}" found is returned whatever lies between.
  for (size_t i = index + 1; i < lines.size(); ++i) {
    if (SplitScriptLine(lines[i]).command == "}") return i;
  }
  return lines.size();
}

const std::vector<std::string>& ScriptCommandWords(bool database) {
  static const std::vector<std::string> http = {"VARIABLE", "HTTP_POST", "MESSAGE",    "SET",
                                                "EXECUTE",  "IF",        "BLANK_LINE", "}"};
  static const std::vector<std::string> db = {"VARIABLE", "DATABASE", "MESSAGE",    "SET",
                                              "EXECUTE",  "IF",       "BLANK_LINE", "}"};
  return database ? db : http;
}

int ScriptCommandPosition(const std::string& word, bool database) {
  const std::vector<std::string>& words = ScriptCommandWords(database);
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == word) return static_cast<int>(i);
  }
  return kCmdNone;
}

int ScriptSubcommandIndex(int command, const std::string& word, bool database) {
  const std::vector<std::string>& subs = Subcommands(command, database);
  for (size_t i = 0; i < subs.size(); ++i) {
    if (subs[i] == word) return static_cast<int>(i);
  }
  return -1;
}

// `sub` is compared with the values of each command's own subcommand enum, so it must come from
// ScriptSubcommandIndex for the same command.
bool ScriptSubcommandTakesPair(int command, int sub) {
  switch (command) {
    case kCmdVariable:
      return sub == kVarAssign || sub == kVarAppend || sub == kVarBase64Encode;
    case kCmdRequest:
      return sub == kHttpSetAuthorization || sub == kHttpSetHeader || sub == kHttpBodyAddValue || sub == kHttpGetValue;
    case kCmdMessage:
      return sub == kMsgGetFieldResult;
    case kCmdSet:
      return sub == kSetErasureMethod;
    default:
      return false;
  }
}

bool SplitOperands(const std::string& text, std::string& first, std::string& second) {
  // Each single quote flips the state, so a comma between a pair of quotes stays inside the
  // literal: "'a,b', c" gives "'a,b'" and " c", with blanks left untrimmed.
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (text[i] == ',' && !quoted) {
      first = text.substr(0, i);
      second = text.substr(i + 1);
      return true;
    }
  }
  return false;
}

bool QuotesClosed(const std::string& text) {
  // An even count of single quotes, with no escape form: "'it''s'" counts four and passes, and an
  // empty text counts zero and passes.
  size_t quotes = 0;
  for (char c : text) quotes += c == '\'';
  return quotes % 2 == 0;
}

const std::vector<std::string>& ScriptSubcommandWords(int command, bool database) {
  return Subcommands(command, database);
}
