/*
 * Fills the device's user fields from operator prompts and templates. Script_GetUserFields clears
 * every value but keeps the old ones. FindPrompts then works out which of the tags <PROMPT1 to
 * <PROMPT8 appear in field names or templates and still lack a value, and AskPrompts shows those
 * on the console. Each answer is written into every field whose name holds its tag, and fields
 * still unset whose names hold a known token are expanded through SystemContext. A refused prompt
 * restores the old values and returns -1; otherwise the count of changed fields is returned.
 */
#include "erp/script_user_fields.h"

#include <vector>

#include "erp/script_run.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "profiles/product_store.h"
#include "reports/label_template.h"
#include "reports/report_records.h"
#include "reports/report_template.h"

namespace {

constexpr int kPromptCount = 8;
constexpr size_t kMaxPromptValue = 79;
constexpr size_t kMaxPromptLabel = 31;
constexpr const char* kPromptText =
    "Enter the following values below. Pressing Cancel or leaving an answer blank will abort the erasure.";

struct Prompt {
  std::string tag, label, value;
  bool needed = false;
};

// The label a field's name gives prompt `tag`: "<PROMPTn:Label>" gives Label, else the tag.
std::string PromptLabel(const std::string& name, size_t at, const std::string& tag) {
  // For the name "<PROMPT2:Bin>" at 0, after is 8, the colon sits there and '>' is at 12, giving
  // "Bin" (at most 31 characters); without a colon, the label is "PROMPT2".
  size_t after = at + tag.size();
  size_t close = name.find('>', after);
  if (after < name.size() && name[after] == ':' && close != std::string::npos) {
    return name.substr(after + 1, std::min(close - after - 1, kMaxPromptLabel));
  }
  return tag.substr(1);
}

// Whether the profile's label or report templates ask for `tag`.
bool TemplatesAsk(const std::string& tag) {
  // Templates are loaded afresh on each call: the two label templates first, then the report
  // layout.
  auto settings = GetProductSettings();
  for (const std::string* name : {&settings->label_template, &settings->system_label_template}) {
    LabelTemplate label;
    if (!name->empty() && LoadLabelTemplate(*name, label) &&
        FormatLabelTemplate(label).find(tag) != std::string::npos) {
      return true;
    }
  }
  ReportTemplate report;
  return !settings->report_layout_template.empty() && LoadReportTemplate(settings->report_layout_template, report) &&
         FormatReportTemplate(report).find(tag) != std::string::npos;
}

class SystemContext : public TemplateContext {
 public:
  explicit SystemContext(const report_system_struct& sys) : sys_(sys) {}
  std::string Value(TemplateField field, int number) const override {
    switch (field) {
      case TemplateField::kOperator:
        return sys_.operator_name;
      case TemplateField::kAssetId:
        return sys_.asset_id;
      case TemplateField::kSystemSerial:
      // Both system identifiers give the serial number.
      case TemplateField::kSystemId:
        return sys_.serial_number;
      case TemplateField::kSystemModel:
        return sys_.product_name;
      case TemplateField::kSystemMaker:
        return sys_.manufacturer;
      case TemplateField::kUserField:
        // User fields are numbered from 1; 0 or one past the end gives "".
        return number >= 1 && number <= static_cast<int>(sys_.user_fields.size())
                   ? sys_.user_fields[static_cast<size_t>(number - 1)].value
                   : std::string();
      default:
        return {};
    }
  }

 private:
  const report_system_struct& sys_;
};

// "N/A" counts as no value, so such a field is prompted for or expanded again.
bool Unset(const std::string& value) { return value.empty() || value == "N/A"; }

std::vector<Prompt> FindPrompts(const std::vector<UserField>& fields, const std::vector<std::string>& before) {
  std::vector<Prompt> prompts;
  for (int n = 1; n <= kPromptCount; ++n) {
    Prompt p;
    p.tag = FormatText("<PROMPT%d", n);
    bool found = false;
    for (size_t i = 0; i < fields.size(); ++i) {
      size_t at = fields[i].name.find(p.tag);
      if (at == std::string::npos) continue;
      // The first matching field names the prompt, the first one with an old value supplies its
      // default, and every match is logged.
      if (!found) p.label = PromptLabel(fields[i].name, at, p.tag);
      found = true;
      WriteLogF(0, "UserField[%zu] ... %s > %s\n", i, fields[i].name.c_str(), before[i].c_str());
      if (!Unset(before[i]) && p.value.empty()) p.value = before[i].substr(0, kMaxPromptValue);
    }
    // A tag found in a field is needed only when it has no old value; a tag in no field is needed
    // when a template asks for it, and is then labelled by the tag itself.
    p.needed = found ? p.value.empty() : TemplatesAsk(p.tag);
    if (!found && p.needed) p.label = p.tag.substr(1);
    if (p.needed) WriteLog("  ** need this userfield  **\n", 0);
    prompts.push_back(p);
  }
  return prompts;
}

// Asks for the needed prompts until every one is answered; false when the operator never did.
bool AskPrompts(std::vector<Prompt>& prompts, int64_t time_ms) {
  // Even a zero or negative time shows the window once, since the deadline is tested only after a
  // round.
  int64_t deadline = SteadyNowMs() + time_ms;
  for (int round = 1;; ++round) {
    std::vector<PromptField> fields;
    for (const Prompt& p : prompts) {
      if (!p.needed) continue;
      PromptField field;
      field.label = p.label;
      field.value = p.value;
      field.capacity = kMaxPromptValue;
      fields.push_back(field);
    }
    bool filled = GetConsole().AskFields("User Fields", kPromptText, fields);
    // A cancel or any blank answer fails the round; answers are kept only when all are filled.
    for (const PromptField& f : fields) filled = filled && !f.value.empty();
    if (filled) {
      size_t k = 0;
      for (Prompt& p : prompts) {
        // `fields` holds the needed prompts in order, so k walks them in step.
        if (p.needed) p.value = fields[k++].value.substr(0, kMaxPromptValue);
      }
      return true;
    }
    WriteLogF(1, "Prompt cancelled or left blank: %d\n\n", round);
    if (round >= kMaxPromptRounds || SteadyNowMs() >= deadline) return false;
  }
}

}  // namespace

// Two minutes when no bound is given.
int Script_GetUserFields(ScriptDevice& device) { return Script_GetUserFields(device, 120000); }

int Script_GetUserFields(ScriptDevice& device, int64_t time_ms) {
  WriteLog("Script_GetUserFields()\n", 0);
  if (device.system == nullptr) {
    WriteLog("Script_GetUserFields() - complete\n\n", 0);
    return 0;
  }
  std::vector<UserField>& fields = device.system->user_fields;
  std::vector<std::string> before;
  // Values are cleared so each call rebuilds them; `before` keeps the old ones for defaults, the
  // rollback and the change count.
  for (UserField& f : fields) {
    before.push_back(f.value);
    f.value.clear();
  }
  std::vector<Prompt> prompts = FindPrompts(fields, before);
  int need = 0;
  for (const Prompt& p : prompts) need += p.needed;
  WriteLogF(0, "\nneedprompts = %d\n", need);
  if (need > 0 && !AskPrompts(prompts, time_ms)) {
    for (size_t i = 0; i < fields.size(); ++i) fields[i].value = before[i];
    WriteLog("Script_GetUserFields() - complete\n\n", 0);
    return -1;
  }
  WriteLog("ProcessPrompts() - to user field prompt\n", 0);
  for (const Prompt& p : prompts) {
    if (p.value.empty()) continue;
    for (size_t i = 0; i < fields.size(); ++i) {
      // Every field carrying the tag gets the same value.
      if (fields[i].name.find(p.tag) == std::string::npos) continue;
      fields[i].value = p.value;
      WriteLogF(0, "Set DeviceUserField[%zu] (%s) to %s\n", i, fields[i].name.c_str(), p.value.c_str());
    }
  }
  WriteLog("ProcessPrompts() - save ini \n", 0);
  static const char* const kTokens[] = {"<SLOT_LOCATION>", "<LOCATION", "<FILE",   "<SYSID",
                                        "<SYSSN",          "<OPERATOR", "<ZPX_ENV"};
  SystemContext context(*device.system);
  // Every value was cleared at the start, so a field with a token and no prompt answer is expanded
  // afresh on each call.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!Unset(fields[i].value)) continue;
    bool templated = false;
    for (const char* token : kTokens) templated = templated || fields[i].name.find(token) != std::string::npos;
    if (!templated) continue;
    fields[i].value = ExpandTemplate(fields[i].name, &context);
    WriteLogF(0, "  Set DeviceUserField[%zu] (%s) to %s\n", i, fields[i].name.c_str(), fields[i].value.c_str());
  }
  WriteLog("Script_GetUserFields() - complete\n\n", 0);
  int changed = 0;
  // Counts the fields whose final value differs from the old one, so a call that rewrites the same
  // values returns 0.
  for (size_t i = 0; i < fields.size(); ++i) changed += fields[i].value != before[i];
  return changed;
}
