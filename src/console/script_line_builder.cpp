#include "console/script_line_builder.h"

#include <algorithm>
#include <map>

#include "console/reporting_fields.h"
#include "foundation/text_helpers.h"

namespace {

// How a line of a subcommand carries its variable (V) and value (X).
enum class Form { kBare, kVariable, kValue, kVariableValue, kValueVariable, kCompare };

struct Subcommand {
  const char* word;
  Form form;
};

constexpr const char* kEndBlock = "}";
constexpr const char* kBlankLine = "BLANK_LINE";
constexpr const char* kIf = "IF";
constexpr size_t kMaxValue = 2047;

const std::map<std::string, std::vector<Subcommand>>& Subcommands() {
  static const std::map<std::string, std::vector<Subcommand>> table = {
      {"VARIABLE",
       {{"CREATE", Form::kVariable},
        {"ASSIGN", Form::kVariableValue},
        {"APPEND", Form::kVariableValue},
        {"BASE64_ENCODE", Form::kVariableValue},
        {"GET_USERFIELDS", Form::kBare}}},
      {"HTTP_POST",
       {{"SET_URL", Form::kValue},
        {"SET_REQUEST_TYPE", Form::kValue},
        {"SET_CONTENT_TYPE", Form::kValue},
        {"SET_AUTHORIZATION", Form::kVariableValue},
        {"SET_HEADER", Form::kVariableValue},
        {"BODY_ADD_OPEN_SET", Form::kVariable},
        {"BODY_ADD_VALUE", Form::kVariableValue},
        {"BODY_ADD_CLOSE_SET", Form::kBare},
        {"GET_VALUE", Form::kValueVariable},
        {"EXECUTE", Form::kBare},
        {"FREE", Form::kBare}}},
      {"DATABASE", {{"GET_VALUE", Form::kValueVariable}}},
      {"MESSAGE",
       {{"SET_TITLE", Form::kValue},
        {"SET_DESCRIPTION", Form::kValue},
        {"ADD_EDIT_FIELD", Form::kVariable},
        {"ADD_COMBO_FIELD", Form::kVariableValue},
        {"DISPLAY", Form::kBare},
        {"GET_FIELD_RESULT", Form::kValueVariable},
        {"FREE", Form::kBare}}},
      {"SET",
       {{"ERASURE_METHOD", Form::kVariableValue},
        {"PXE_PROFILE_NAME", Form::kValue},
        {"IMAGING", Form::kValue},
        {"GRADEFILE", Form::kValue}}},
      {"EXECUTE",
       {{"PROGRAM", Form::kValue},
        {"FIRMWARE_DOWNLOAD", Form::kValue},
        {"EXIT_SCRIPT", Form::kBare},
        {"EXIT_MERVOX", Form::kValue}}},
      {kIf, {{"==", Form::kCompare}, {"!=", Form::kCompare}}},
  };
  return table;
}

// The form of a pair; a command without subcommands (BLANK_LINE, "}") is bare.
bool FormOf(const std::string& command, const std::string& subcommand, Form& form) {
  auto found = Subcommands().find(command);
  if (found == Subcommands().end()) {
    form = Form::kBare;
    return command == kBlankLine || command == kEndBlock;
  }
  for (const Subcommand& s : found->second) {
    if (s.word == subcommand) {
      form = s.form;
      return true;
    }
  }
  return false;
}

// The first word of `text` (cut off it) and the rest with its leading blanks removed.
std::string TakeWord(std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) {
    text.clear();
    return {};
  }
  const size_t end = text.find(' ', start);
  std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t rest = end == std::string::npos ? std::string::npos : text.find_first_not_of(' ', end);
  text = rest == std::string::npos ? std::string() : text.substr(rest);
  return word;
}

void SplitAt(const std::string& text, size_t comma, std::string& before, std::string& after) {
  if (comma == std::string::npos) {
    before = TrimWhiteSpace(text);
    after.clear();
    return;
  }
  before = TrimWhiteSpace(text.substr(0, comma));
  after = TrimWhiteSpace(text.substr(comma + 1));
}

// Why `text` cannot stand in a line as the editor's `what`; "" when it can.
std::string Unfit(const std::string& text, const char* what, bool comma_allowed) {
  if (text.empty()) return std::string("The line needs a ") + what + ".";
  if (IsScriptNameHeading(text)) return std::string("A heading is no name: choose a ") + what + " under it.";
  if (!QuotableText(text)) return std::string("A ") + what + " cannot hold a double quote (\") or a line break.";
  if (!comma_allowed && text.find(',') != std::string::npos) {
    return std::string("A ") + what + " cannot hold a comma here: the comma ends it.";
  }
  if (text.size() > kMaxValue) return std::string("A ") + what + " may be up to 2,047 characters.";
  return {};
}

}  // namespace

ScriptKind ScriptKindOf(const std::string& name) {
  return name.find(".cfg") != std::string::npos ? ScriptKind::kDatabase : ScriptKind::kHttp;
}

const std::vector<std::string>& ScriptCommandWords(ScriptKind kind) {
  static const std::vector<std::string> http = {"VARIABLE", "HTTP_POST", "MESSAGE", "SET",
                                                "EXECUTE",  kIf,         kBlankLine, kEndBlock};
  static const std::vector<std::string> database = {"VARIABLE", "DATABASE", "MESSAGE", "SET",
                                                    "EXECUTE",  kIf,        kBlankLine, kEndBlock};
  return kind == ScriptKind::kDatabase ? database : http;
}

const std::vector<std::string>& ScriptSubcommandWords(const std::string& command) {
  static const std::map<std::string, std::vector<std::string>> words = [] {
    std::map<std::string, std::vector<std::string>> all;
    for (const auto& [name, subcommands] : Subcommands()) {
      for (const Subcommand& s : subcommands) all[name].push_back(s.word);
    }
    return all;
  }();
  static const std::vector<std::string> none;
  auto found = words.find(command);
  return found == words.end() ? none : found->second;
}

const std::vector<std::string>& ScriptPredefinedNames() {
  static const std::vector<std::string> names = {
      "SYSTEM_MFG",     "SYSTEM_MODEL",   "SYSTEM_SN#",           "SYSTEM_ASSET_ID",      "SYSTEM_XML",
      "DRIVE_MFG",      "DRIVE_MODEL",    "DRIVE_SN#",            "DRIVE_TYPE",           "DRIVE_CAPACITY",
      "DRIVE_ERASURE_RESULTS",            "DRIVE_ERASURE_METHOD", "DRIVE_ERASURE_DATE",   "DRIVE_XML",
      "ERP_URL",        "ERP_USER",       "ERP_PASSWORD",         "ERP_XML",              "ERP_ASSET_ID",
      "ERP_STAGE",      "USER_VALUE"};
  return names;
}

bool IsScriptNameHeading(const std::string& entry) {
  return entry == kDefinesHeading || entry == kVariablesHeading || entry == kUserFieldsHeading;
}

std::vector<std::string> ScriptNameList(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& user_fields) {
  std::vector<std::string> list = {kDefinesHeading};
  list.insert(list.end(), ScriptPredefinedNames().begin(), ScriptPredefinedNames().end());
  list.push_back(kVariablesHeading);
  const size_t first_variable = list.size();
  for (const std::string& line : lines) {
    const ScriptLineDraft draft = SplitScriptLine(line);
    if (draft.command != "VARIABLE" || draft.subcommand != "CREATE" || draft.variable.empty()) continue;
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
  if (!FormOf(command, subcommand, form)) return {};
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
    error = "Choose a " + std::string(draft.command == kIf ? "comparison" : "subcommand") + " of " + draft.command + ".";
    return {};
  }
  const std::string variable = TrimWhiteSpace(draft.variable);
  const std::string value = TrimWhiteSpace(draft.value);
  const bool wants_variable = form != Form::kBare && form != Form::kValue;
  const bool wants_value = form != Form::kBare && form != Form::kVariable;
  // A comma ends the first part of a pair; IF takes its left side as one word.
  if (wants_variable) error = Unfit(variable, "variable", form == Form::kVariable);
  if (error.empty() && form == Form::kCompare && variable.find(' ') != std::string::npos) {
    error = "The left side of IF is one name without blanks.";
  }
  if (error.empty() && wants_value) error = Unfit(value, "value", form != Form::kValueVariable);
  if (!error.empty()) return {};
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

ScriptLineDraft SplitScriptLine(const std::string& line) {
  ScriptLineDraft draft;
  std::string rest = TrimWhiteSpace(line);
  draft.command = TakeWord(rest);
  if (draft.command == kIf) {
    draft.variable = TakeWord(rest);
    draft.subcommand = TakeWord(rest);
    draft.value = TrimWhiteSpace(rest);
    return draft;
  }
  Form form = Form::kBare;
  if (!ScriptSubcommandWords(draft.command).empty()) draft.subcommand = TakeWord(rest);
  if (!FormOf(draft.command, draft.subcommand, form)) form = Form::kValue;
  switch (form) {
    case Form::kVariable: draft.variable = TrimWhiteSpace(rest); break;
    case Form::kVariableValue: SplitAt(rest, rest.find(','), draft.variable, draft.value); break;
    case Form::kValueVariable: SplitAt(rest, rest.find(','), draft.value, draft.variable); break;
    default: draft.value = TrimWhiteSpace(rest); break;
  }
  return draft;
}
