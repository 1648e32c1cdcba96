// What the script editor offers for one script line: the command words of a script kind, the
// subcommands of a command, the names a line can refer to, and the line built from (and split
// back into) its command, subcommand, variable and value.
#pragma once

#include <string>
#include <vector>

enum class ScriptKind { kHttp, kDatabase };

// ".cfg" in the name: a database script; anything else an HTTP script.
ScriptKind ScriptKindOf(const std::string& name);

// The command words of the kind in position order, "}" (the end of an IF block) last.
const std::vector<std::string>& EditorCommands(ScriptKind kind);
// What the editor offers after `command`: its subcommands in order, IF's comparisons, or
// nothing for a command that takes none.
const std::vector<std::string>& EditorSubcommands(const std::string& command);

constexpr const char* kDefinesHeading = "-------------------- DEFINES ------------------";
constexpr const char* kVariablesHeading = "-------------------- VARIABLES ------------------";
constexpr const char* kUserFieldsHeading = "------------------ USER FIELDS ------------------";

// The names a line can use, grouped under the three headings: the interpreter's predefined
// names, the variables the script creates (`lines`), and the user fields.
std::vector<std::string> ScriptNameList(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& user_fields);
bool IsScriptNameHeading(const std::string& entry);

// One line as the editor holds it while it is written.
struct ScriptLineDraft {
  std::string command;
  std::string subcommand;
  std::string variable;  // the target (or IF's left side, a combo field's label)
  std::string value;     // a quoted literal or a name (or IF's right side)
};

// Which of variable and value a subcommand takes, and how the line reads with them
// ("VARIABLE ASSIGN <variable>, <value>"); "" for an unknown pair.
struct ScriptLineShape {
  bool variable = false;
  bool value = false;
  std::string form;
};
ScriptLineShape ShapeOf(const std::string& command, const std::string& subcommand);

// The script line of `draft`, or "" with `error` set when the draft is not a whole line (a
// missing word, or a text the script file cannot hold).
std::string BuildScriptLine(const ScriptLineDraft& draft, std::string& error);
// A line split into its parts as the interpreter splits it (unknown words kept as they stand).
ScriptLineDraft DraftOfLine(const std::string& line);
