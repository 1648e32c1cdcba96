// The words of a script line: the command table of each script kind, the subcommands, and
// how a line splits into its command, subcommand and operands.
#pragma once

#include <string>
#include <vector>

// Command positions (the same for both kinds; position 1 is HTTP_POST in HTTP scripts and
// DATABASE in database scripts).
enum ScriptCommand {
  kCmdVariable = 0,
  kCmdRequest = 1,
  kCmdMessage = 2,
  kCmdSet = 3,
  kCmdExecute = 4,
  kCmdIf = 5,
  kCmdBlankLine = 6,
  kCmdCloseBlock = 7,  // "}" ends the lines an IF may skip
  kCmdNone = -1,
};

enum VariableSub { kVarCreate, kVarAssign, kVarAppend, kVarBase64Encode, kVarGetUserFields };
enum HttpSub {
  kHttpSetUrl,
  kHttpSetRequestType,
  kHttpSetContentType,
  kHttpSetAuthorization,
  kHttpSetHeader,
  kHttpBodyAddOpenSet,
  kHttpBodyAddValue,
  kHttpBodyAddCloseSet,
  kHttpGetValue,
  kHttpExecute,
  kHttpFree,
};
enum MessageSub {
  kMsgSetTitle,
  kMsgSetDescription,
  kMsgAddEditField,
  kMsgAddComboField,
  kMsgDisplay,
  kMsgGetFieldResult,
  kMsgFree
};
enum SetSub { kSetErasureMethod, kSetPxeProfileName, kSetImaging, kSetGradefile };
enum ExecuteSub { kExecProgram, kExecFirmwareDownload, kExecExitScript, kExecExitMervox };

// A line cut at its first two blank runs: "VARIABLE ASSIGN X, 'a b'" gives "VARIABLE",
// "ASSIGN" and "X, 'a b'".
struct ScriptLineWords {
  std::string command, sub, rest;
};
ScriptLineWords SplitScriptLine(const std::string& line);
// The first line after `index` whose command is "}" (the end of an IF's block); lines.size()
// when there is none.
size_t ScriptBlockClose(const std::vector<std::string>& lines, size_t index);

// The command words of a kind in position order, IF, BLANK_LINE and "}" included.
const std::vector<std::string>& ScriptCommandWords(bool database);
// The command's position in the table of the kind (words match with exact case), or kCmdNone.
int ScriptCommandPosition(const std::string& word, bool database);
// The subcommand's index for a command position, or -1. IF, BLANK_LINE and "}" take none.
int ScriptSubcommandIndex(int command, const std::string& word, bool database);
// Whether the subcommand's operands are "first, second" (the comma is required).
bool ScriptSubcommandTakesPair(int command, int sub);

// "first, second" cut at the first comma outside a single-quoted literal. False without one.
bool SplitOperands(const std::string& text, std::string& first, std::string& second);
// Whether every single-quoted literal of `text` is closed.
bool QuotesClosed(const std::string& text);

// The subcommands of a command position in their order (none for IF, BLANK_LINE and "}"): the
// editor offers them.
const std::vector<std::string>& ScriptSubcommandWords(int command, bool database);
