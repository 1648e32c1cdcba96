/*
 * Carries out a script's message commands on the run's single operator message record. Lines set
 * its title and description and add edit or combo fields. A display line shows the record on the
 * console until every field is answered. A result line copies one field's answer into a variable
 * or user field, and a free line resets the whole record. Fields must be added before the display
 * that shows them, and answers can be read only after it.
 */
#include "erp/script_commands.h"
#include "erp/script_values.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"

namespace {

// Adds a combo field; with no choice list, the label becomes its only choice. Choices are taken as
// written, not looked up: "'A', 'B'" gives A and B, and a trailing comma adds an empty choice.
void AddComboField(ScriptRun& run, const std::string& rest) {
  std::string label_operand = rest, choices;
  bool listed = SplitOperands(rest, label_operand, choices);
  ScriptMessageField field;
  field.label = CutScriptText(ResolveScriptValue(run, label_operand), kMaxFieldText);
  if (!listed) {
    field.choices.push_back(field.label);
  } else {
    size_t at = 0;
    // `at` passes the end only after the last piece, so a list with no comma still yields one
    // choice; at most 20 are kept.
    while (at <= choices.size() && static_cast<int>(field.choices.size()) < kMaxFieldChoices) {
      size_t comma = choices.find(',', at);
      if (comma == std::string::npos) comma = choices.size();
      field.choices.push_back(
          CutScriptText(ScriptOperandText(TrimWhiteSpace(choices.substr(at, comma - at))), kMaxFieldText));
      at = comma + 1;
    }
  }
  // A seventh field is dropped without notice, though the debug line below still names it.
  if (static_cast<int>(run.message.fields.size()) < kMaxMessageFields) run.message.fields.push_back(field);
  run.DebugF("  - Added Combo Field with Label : %s and choices :  %s\n", field.label.c_str(),
             TrimWhiteSpace(choices).c_str());
}

void Display(ScriptRun& run) {
  ScriptMessage& m = run.message;
  run.Debug("  - Displaying MessageBox\n");
  // Reset first, so a display the operator never completes leaves 0 even after an earlier display
  // succeeded.
  m.result = 0;
  for (int round = 1;; ++round) {
    // Rebuilt each round from the record, so answers kept from an earlier confirmed round are
    // shown again as defaults.
    std::vector<PromptField> fields;
    for (const ScriptMessageField& f : m.fields) {
      PromptField p;
      p.label = f.label;
      p.value = f.value;
      p.capacity = kMaxFieldText;
      p.choices = f.choices;
      fields.push_back(p);
    }
    bool confirmed = GetConsole().AskFields(m.title, m.description, fields);
    bool filled = confirmed;
    // Answers are copied back only on confirm, cut to 63 characters; a cancel keeps the previous
    // values.
    for (size_t i = 0; confirmed && i < fields.size() && i < m.fields.size(); ++i) {
      m.fields[i].value = CutScriptText(fields[i].value, kMaxFieldText);
      filled = filled && !m.fields[i].value.empty();
    }
    if (filled) {
      m.result = 1;
      return;
    }
    const char* why = confirmed ? "  - Fields Left Blank\n" : "  - User Canceled\n";
    WriteLog(why, 0);
    run.Debug(why);
    // Gives up after ten rounds or once the run's time is spent, ending the whole run.
    if (round >= kMaxPromptRounds || run.RemainingMs() <= 0) {
      run.Stop("the operator gave no answer to the message");
      return;
    }
  }
}

// Copies the answer of the first field whose label equals the resolved label; an unknown label
// changes nothing.
void GetFieldResult(ScriptRun& run, const std::string& rest) {
  std::string label, target;
  SplitOperands(rest, label, target);
  std::string wanted = ResolveScriptValue(run, label);
  for (const ScriptMessageField& f : run.message.fields) {
    if (f.label == wanted) {
      SetScriptTarget(run, ScriptOperandText(target), f.value);
      return;
    }
  }
}

}  // namespace

void RunMessageLine(ScriptRun& run, int sub, const ScriptLineWords& words) {
  ScriptMessage& m = run.message;
  switch (sub) {
    case kMsgSetTitle:
      m.title = CutScriptText(ResolveScriptValue(run, words.rest), 255);
      run.DebugF("  - Set ScriptMessageField.title to %s\n", m.title.c_str());
      break;
    case kMsgSetDescription:
      m.description = CutScriptText(ResolveScriptValue(run, words.rest), 255);
      run.DebugF("  - Set ScriptMessageField.description to %s\n", m.description.c_str());
      break;
    case kMsgAddEditField: {
      ScriptMessageField field;
      field.label = CutScriptText(ResolveScriptValue(run, words.rest), kMaxFieldText);
      if (static_cast<int>(m.fields.size()) < kMaxMessageFields) m.fields.push_back(field);
      run.DebugF("  - Added Edit Field with Label : %s\n", field.label.c_str());
      break;
    }
    case kMsgAddComboField:
      AddComboField(run, words.rest);
      break;
    case kMsgDisplay:
      Display(run);
      break;
    case kMsgGetFieldResult:
      GetFieldResult(run, words.rest);
      break;
    case kMsgFree:
      m = ScriptMessage();
      run.Debug("  - ScriptMessage Structure Cleared");
      break;
    default:
      break;
  }
}
