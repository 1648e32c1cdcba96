/*
 * Turns a draft of command, subcommand, variable and value into a script line, and splits a line
 * back into a draft. Both directions rest on the operand form of each command and subcommand pair.
 * FormOf decides that form from the script command words: IF compares, a command without
 * subcommands is bare, and other subcommands go through a fixed table. ShapeOf, BuildScriptLine
 * and DraftOfLine all switch on the form, so each form must be read the same way in all three. The
 * file also lists the names a line may refer to under three headings.
 */
#include "console/script_line_builder.h"

#include <algorithm>
#include <map>

#include "console/reporting_fields.h"
#include "erp/script_file.h"
#include "erp/script_values.h"
#include "erp/script_words.h"
#include "foundation/text_helpers.h"

namespace {

// How a line of a subcommand carries its variable (V) and value (X).
enum class Form { kBare, kVariable, kValue, kVariableValue, kValueVariable, kCompare };

constexpr const char* kIf = "IF";
// The longest variable or value text, after trimming, that Unfit lets through.
constexpr size_t kMaxValue = 2047;

// The editor's reading of each subcommand's operands; a subcommand not named takes a value.
Form FormOfSubcommand(const std::string& subcommand) {
  // Looked up by the subcommand word alone, whatever the command. A word missing from the table
  // reads as one value; for example "ASSIGN" gives "<variable>, <value>".
  static const std::map<std::string, Form> forms = {
      {"GET_USERFIELDS", Form::kBare},      {"BODY_ADD_CLOSE_SET", Form::kBare},
      {"EXECUTE", Form::kBare},             {"FREE", Form::kBare},
      {"DISPLAY", Form::kBare},             {"EXIT_SCRIPT", Form::kBare},
      {"CREATE", Form::kVariable},          {"BODY_ADD_OPEN_SET", Form::kVariable},
      {"ADD_EDIT_FIELD", Form::kVariable},  {"ASSIGN", Form::kVariableValue},
      {"APPEND", Form::kVariableValue},     {"BASE64_ENCODE", Form::kVariableValue},
      {"SET_AUTHORIZATION", Form::kVariableValue}, {"SET_HEADER", Form::kVariableValue},
      {"BODY_ADD_VALUE", Form::kVariableValue},    {"ADD_COMBO_FIELD", Form::kVariableValue},
      {"ERASURE_METHOD", Form::kVariableValue},    {"GET_VALUE", Form::kValueVariable},
      {"GET_FIELD_RESULT", Form::kValueVariable},
  };
  auto found = forms.find(subcommand);
  return found == forms.end() ? Form::kValue : found->second;
}

// Only the request command word of the database kind is looked up among the database commands;
// every other word is looked up among the HTTP ones.
bool IsDatabaseCommand(const std::string& command) { return command == ScriptCommandWords(true)[kCmdRequest]; }

// The form of a pair; a command without subcommands (BLANK_LINE, "}") is bare. False for a
// pair the script kind of the command does not have.
bool FormOf(const std::string& command, const std::string& subcommand, Form& form) {
  const int position = ScriptCommandPosition(command, IsDatabaseCommand(command));
  if (position == kCmdNone) return false;
  const std::vector<std::string>& subcommands = EditorSubcommands(command);
  if (subcommands.empty()) {
    form = Form::kBare;
    return true;
  }
  // The subcommand must be one the command offers; for IF that means "==" or "!=".
  if (std::find(subcommands.begin(), subcommands.end(), subcommand) == subcommands.end()) return false;
  form = position == kCmdIf ? Form::kCompare : FormOfSubcommand(subcommand);
  return true;
}

// The first word of `text` (cut off it), the rest trimmed.
std::string TakeWord(std::string& text) {
  // Example: "  == 'a b' " gives the word "==" and leaves `text` as "'a b'". Without a blank, the
  // whole trimmed text is the word and `text` becomes "".
  text = TrimWhiteSpace(text);
  const size_t end = text.find(' ');
  std::string word = text.substr(0, end);
  text = end == std::string::npos ? std::string() : TrimWhiteSpace(text.substr(end));
  return word;
}

// "first, second" cut where the interpreter cuts it; all of it is `first` without a comma.
void SplitPair(const std::string& text, std::string& first, std::string& second) {
  // SplitOperands decides where the comma falls, so a comma inside a quoted literal does not
  // split. For example, "x, 'a'" gives "x" and "'a'".
  if (!SplitOperands(text, first, second)) {
    first = text;
    second.clear();
  }
  first = TrimWhiteSpace(first);
  second = TrimWhiteSpace(second);
}

// Why `text` cannot stand in a line as the editor's `what`; "" when it can. `first` when a
// comma (outside a quoted literal) would end it early.
std::string Unfit(const std::string& text, const char* what, bool first) {
  std::string before, after;
  // The checks run in this order and the first failing one is reported, so an empty text gets the
  // "needs" message before any other.
  if (text.empty()) return std::string("The line needs a ") + what + ".";
  if (IsScriptNameHeading(text)) return std::string("A heading is no name: choose a ") + what + " under it.";
  if (!QuotableText(text)) return std::string("A ") + what + " cannot hold a double quote (\") or a line break.";
  if (!QuotesClosed(text)) return std::string("A quoted ") + what + " needs its closing quote (').";
  // For the operand written before the comma, any comma SplitOperands would cut at is refused,
  // since the built line would read back split there.
  if (first && SplitOperands(text, before, after)) {
    return std::string("A ") + what + " cannot hold a comma here: the comma ends it.";
  }
  // The caller passes trimmed text, so the length counts no outer blanks.
  if (text.size() > kMaxValue) return std::string("A ") + what + " may be up to 2,047 characters.";
  return {};
}

}  // namespace

ScriptKind ScriptKindOf(const std::string& name) {
  return IsDatabaseScriptName(name) ? ScriptKind::kDatabase : ScriptKind::kHttp;
}

const std::vector<std::string>& EditorCommands(ScriptKind kind) {
  return ScriptCommandWords(kind == ScriptKind::kDatabase);
}

const std::vector<std::string>& EditorSubcommands(const std::string& command) {
  // IF's comparisons stand in for subcommand words. The static keeps the returned reference valid
  // after the call.
  static const std::vector<std::string> comparisons = {"==", "!="};
  const int position = ScriptCommandPosition(command, IsDatabaseCommand(command));
  return position == kCmdIf ? comparisons : ScriptSubcommandWords(position, IsDatabaseCommand(command));
}

bool IsScriptNameHeading(const std::string& entry) {
  return entry == kDefinesHeading || entry == kVariablesHeading || entry == kUserFieldsHeading;
}

std::vector<std::string> ScriptNameList(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& user_fields) {
  // The order is: the DEFINES heading, the predefined names read up to their null end, the
  // VARIABLES heading, the created variables in line order, the USER FIELDS heading, then the user
  // fields as given.
  std::vector<std::string> list = {kDefinesHeading};
  for (const char* const* name = ScriptPredefinedNames(); *name != nullptr; ++name) list.push_back(*name);
  list.push_back(kVariablesHeading);
  const size_t first_variable = list.size();
  for (const std::string& line : lines) {
    const ScriptLineDraft draft = DraftOfLine(line);
    if (draft.command != "VARIABLE" || draft.subcommand != "CREATE" || draft.variable.empty()) continue;
    // Duplicates are searched for only among variables already listed. A variable created twice
    // appears once, but one named like a predefined name still appears under VARIABLES.
    if (std::find(list.begin() + static_cast<long>(first_variable), list.end(), draft.variable) == list.end()) {
      list.push_back(draft.variable);
    }
  }
  list.push_back(kUserFieldsHeading);
  list.insert(list.end(), user_fields.begin(), user_fields.end());
  return list;
}

ScriptLineShape ShapeOf(const std::string& command, const std::string& subcommand) {
  Form form = Form::kBare;
  // An unknown pair gives the empty shape: neither operand and form "".
  if (!FormOf(command, subcommand, form)) return {};
  // IF's comparison sits between its operands, so the head is the command alone; IF with "=="
  // reads "IF <variable> == <value>".
  const std::string head = subcommand.empty() || form == Form::kCompare ? command : command + " " + subcommand;
  switch (form) {
    case Form::kBare: return {false, false, head};
    case Form::kVariable: return {true, false, head + " <variable>"};
    case Form::kValue: return {false, true, head + " <value>"};
    case Form::kVariableValue: return {true, true, head + " <variable>, <value>"};
    case Form::kValueVariable: return {true, true, head + " <value>, <variable>"};
    case Form::kCompare: return {true, true, head + " <variable> " + subcommand + " <value>"};
  }
  return {};
}

std::string BuildScriptLine(const ScriptLineDraft& draft, std::string& error) {
  error.clear();
  if (draft.command.empty()) {
    error = "Choose a command.";
    return {};
  }
  Form form = Form::kBare;
  if (!FormOf(draft.command, draft.subcommand, form)) {
    // For IF the message asks for a comparison, so IF without one gives "Choose a comparison of
    // IF.".
    error = "Choose a " + std::string(draft.command == kIf ? "comparison" : "subcommand") + " of " + draft.command + ".";
    return {};
  }
  const std::string variable = TrimWhiteSpace(draft.variable);
  const std::string value = TrimWhiteSpace(draft.value);
  // Bare forms take neither text, and kValue and kVariable take one each. Any text the form does
  // not take is ignored, even if the draft holds it.
  const bool wants_variable = form != Form::kBare && form != Form::kValue;
  const bool wants_value = form != Form::kBare && form != Form::kVariable;
  // The comma check applies to whichever operand comes first: the variable in "<variable>,
  // <value>", the value in "<value>, <variable>".
  if (wants_variable) error = Unfit(variable, "variable", form == Form::kVariableValue);
  // IF reads its left side as one word.
  if (error.empty() && form == Form::kCompare && variable.find(' ') != std::string::npos) {
    error = "The left side of IF is one name without blanks.";
  }
  // Only the first error is kept, since each later check runs only while none is set.
  if (error.empty() && wants_value) error = Unfit(value, "value", form == Form::kValueVariable);
  if (!error.empty()) return {};
  // The trimmed texts are used. If VARIABLE offers ASSIGN, the operands " x " and "'hi'" give
  // "VARIABLE ASSIGN x, 'hi'".
  const std::string head =
      draft.subcommand.empty() || form == Form::kCompare ? draft.command : draft.command + " " + draft.subcommand;
  switch (form) {
    case Form::kBare: return head;
    case Form::kVariable: return head + " " + variable;
    case Form::kValue: return head + " " + value;
    case Form::kVariableValue: return head + " " + variable + ", " + value;
    case Form::kValueVariable: return head + " " + value + ", " + variable;
    case Form::kCompare: return head + " " + variable + " " + draft.subcommand + " " + value;
  }
  return {};
}

ScriptLineDraft DraftOfLine(const std::string& line) {
  // Nothing is validated here. An unknown command or subcommand is kept as it stands, and an
  // unlisted subcommand reads as a value.
  const ScriptLineWords words = SplitScriptLine(line);
  ScriptLineDraft draft;
  draft.command = words.command;
  std::string rest = words.rest;
  if (draft.command == kIf) {
    // For IF, `sub` is the left side and the comparison is the first word of the rest; everything
    // after it is the value.
    draft.variable = words.sub;
    draft.subcommand = TakeWord(rest);
    draft.value = rest;
    return draft;
  }
  Form form = Form::kValue;
  if (EditorSubcommands(draft.command).empty()) {
    // A command without subcommands keeps whatever follows it as its value.
    rest = TrimWhiteSpace(words.sub + " " + words.rest);
  } else {
    // The subcommand is kept even if the command does not offer it; BuildScriptLine refuses such a
    // pair later.
    draft.subcommand = words.sub;
    form = FormOfSubcommand(words.sub);
  }
  switch (form) {
    case Form::kVariable: draft.variable = rest; break;
    // The first operand is whatever comes before the comma SplitOperands finds, and with no comma
    // all of the text becomes the variable.
    case Form::kVariableValue: SplitPair(rest, draft.variable, draft.value); break;
    case Form::kValueVariable: SplitPair(rest, draft.value, draft.variable); break;
    default: draft.value = rest; break;
  }
  return draft;
}
