/*
 * Turns a list of PanelField values into the JSON the console page draws from, writing through a
 * JsonWriter that the function either owns (PanelFieldsJson, WindowModelJson) or is handed
 * (WritePanelFields, WritePanelCommands). KindName gives null for kNone, and that is how
 * WritePanelFields drops such fields. Every written field carries key, label, group, kind, value
 * and enabled; other keys appear only for the kinds or flags that use them. In PanelFieldsJson a
 * button appears twice, once in "fields" and once in "commands".
 */
#include "console/panel_json.h"

#include "console/json_writer.h"

namespace {

// Gives null for kNone and for any value outside the listed cases; callers take null to mean the
// field is left out.
const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kCheck: return "check";
    case FieldKind::kChoice: return "choice";
    case FieldKind::kNumber: return "number";
    case FieldKind::kText: return "text";
    case FieldKind::kMulti: return "multi";
    case FieldKind::kTable: return "table";
    case FieldKind::kNotice: return "notice";
    case FieldKind::kButton: return "button";
    case FieldKind::kPicture: return "picture";
    case FieldKind::kNone: break;
  }
  return nullptr;
}

void WriteStrings(JsonWriter& json, const std::vector<std::string>& texts) {
  json.BeginArray();
  for (const std::string& t : texts) json.String(t);
  json.EndArray();
}

}  // namespace

// Both arrays are written from the same vector, so each button field also shows up as a command.
std::string PanelFieldsJson(const std::vector<PanelField>& fields) {
  JsonWriter json;
  json.BeginObject().Key("fields");
  WritePanelFields(json, fields);
  json.Key("commands");
  WritePanelCommands(json, fields);
  json.EndObject();
  return json.Text();
}

// Unlike PanelFieldsJson, no "commands" array is written here.
std::string WindowModelJson(const std::string& title, bool closed, const std::vector<PanelField>& fields) {
  JsonWriter json;
  json.BeginObject().Key("title").String(title).Key("closed").Bool(closed);
  json.Key("fields");
  WritePanelFields(json, fields);
  json.EndObject();
  return json.Text();
}

void WritePanelCommands(JsonWriter& json, const std::vector<PanelField>& fields) {
  json.BeginArray();
  for (const PanelField& f : fields) {
    // Only buttons become commands; the field's key is written as the command's "name".
    if (f.kind != FieldKind::kButton) continue;
    json.BeginObject().Key("name").String(f.key).Key("label").String(f.label).Key("enabled").Bool(f.enabled).EndObject();
  }
  json.EndArray();
}

void WritePanelFields(JsonWriter& json, const std::vector<PanelField>& fields) {
  json.BeginArray();
  for (const PanelField& f : fields) {
    const char* kind = KindName(f.kind);
    // A kind with no name, such as kNone, writes nothing at all for that field.
    if (kind == nullptr) continue;
    json.BeginObject()
        .Key("key").String(f.key)
        .Key("label").String(f.label)
        .Key("group").String(f.group)
        .Key("kind").String(kind)
        .Key("value").String(f.value)
        .Key("enabled").Bool(f.enabled);
    // Text fields get "choices" too, and the array is written even when it is empty.
    if (f.kind == FieldKind::kChoice || f.kind == FieldKind::kMulti || f.kind == FieldKind::kText) {
      json.Key("choices");
      WriteStrings(json, f.choices);
    }
    if (f.kind == FieldKind::kTable) {
      json.Key("columns");
      WriteStrings(json, f.columns);
      // Each row is written as its own array of strings inside "rows".
      json.Key("rows").BeginArray();
      for (const auto& row : f.rows) WriteStrings(json, row);
      json.EndArray();
      if (!f.row_keys.empty()) {
        json.Key("row_keys");
        WriteStrings(json, f.row_keys);
      }
    }
    // "prompt" and "runs" are written only for buttons. Tooltip, masked and fixed apply to any
    // kind, and only when set, so a missing key means empty or false.
    if (f.kind == FieldKind::kButton && !f.prompt.empty()) json.Key("prompt").String(f.prompt);
    if (f.kind == FieldKind::kButton && f.runs) json.Key("runs").Bool(true);
    if (!f.tooltip.empty()) json.Key("tooltip").String(f.tooltip);
    if (f.masked) json.Key("masked").Bool(true);
    if (f.fixed) json.Key("fixed").Bool(true);
    json.EndObject();
  }
  json.EndArray();
}
