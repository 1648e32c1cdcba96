/*
 * Converts an ErpFile to the window's form and back. Opening names each record after its kind and
 * shows the kind DEFAULT names; showing a kind copies its saved record into the editable `shown`;
 * saving writes `shown` back into the file data and reports whether DEFAULT changed hands.
 */
#include "console/erp_settings_form.h"

std::string* ErpRecordField(ErpRecord& record, const std::string& key) {
  if (key == "url") return &record.url;
  if (key == "user") return &record.user;
  if (key == "password") return &record.password;
  if (key == "misc") return &record.misc;
  return nullptr;
}

const std::string* ErpRecordField(const ErpRecord& record, const std::string& key) {
  // Reuses the non-const lookup; the returned pointer is const, so nothing is written through it.
  return ErpRecordField(const_cast<ErpRecord&>(record), key);
}

ErpForm OpenErpForm(const ErpFile& file) {
  ErpForm form;
  form.file = file;
  const auto& names = ErpKindNames();
  for (int i = 0; i < kErpKindCount; ++i) form.file.records[static_cast<size_t>(i)].name = names[static_cast<size_t>(i)];
  form.method_check = file.override_option;
  form.stages = file.stages;
  int kind = kNoErpKind;
  for (int i = 0; i < kErpKindCount; ++i) {
    // The last kind whose name equals DEFAULT is shown; no match leaves kNoErpKind.
    if (names[static_cast<size_t>(i)] == file.default_name) kind = i;
  }
  ShowErpKind(form, kind);
  return form;
}

void ShowErpKind(ErpForm& form, int kind) {
  form.kind = kind;
  // Typed but unsaved fields of the kind shown before are dropped.
  form.shown = form.file.records[static_cast<size_t>(kind)];
  form.is_default = form.shown.name == form.file.default_name;
}

bool SaveErpForm(ErpForm& form) {
  if (form.kind == kErpCustom) form.shown.url = WithDeviceXmlPlaceholder(form.shown.url);
  form.file.records[static_cast<size_t>(form.kind)] = form.shown;
  form.file.override_option = form.method_check;
  // The record and OVERRIDE are already stored; DEFAULT and the stages change only when the box is
  // ticked.
  if (!form.is_default) return false;
  form.file.default_name = form.shown.name;
  if (form.kind == kErpScriptApi) form.file.stages = form.stages;
  return true;
}
