/*
 * Builds the panel field lists for the three modes of the ERP settings window from the forms it is
 * given, along with the shared name lists that fill their choices. ErpModeFields gets the text
 * fields of the chosen kind from KindFields. It adds the format, script and stage fields for the
 * Script API kind, then places the save message and buttons in whichever group came last.
 * MarketModeFields shows one tick box per market item, and MethodMapModeFields shows an entry row
 * above the map as a table. The functions only read their arguments and keep no state between
 * calls.
 */
#include "console/erp_window_fields.h"

#include "console/reporting_fields.h"
#include "foundation/log.h"

namespace {

// Fields sharing one of these group names appear under that heading; kStagesGroup holds both the
// stage picker and the erasure-station notice.
constexpr const char* kErpGroup = "ERP System";
constexpr const char* kStagesGroup = "Script Stages";
constexpr const char* kStoresGroup = "Market Stores";
constexpr const char* kItemsGroup = "Items to Price";
constexpr const char* kEntryGroup = "New Mapping";
constexpr const char* kMapGroup = "Method Map";

// The record fields a kind shows, in order; kinds not listed show none.
struct KindField {
  const char* key;
  const char* label;
  const char* tooltip;
};

// Kinds reuse the same few keys under different labels, so the key names a stored slot rather than
// its meaning; kErpFtp, for example, yields url, user, password and misc, four fields in that
// order, with "url" labelled Host:Port.
std::vector<KindField> KindFields(int kind) {
  const KindField url{"url", "URL", "The address requests go to"};
  // login and user both read the "user" key and differ only in the label: Login for the Script
  // API, User Name for Makor, Razor, IQ Reseller, CycleLution and HTTP Post.
  const KindField login{"user", "Login", "The account the server signs in with"};
  const KindField user{"user", "User Name", "The account the server signs in with"};
  const KindField password{"password", "Password", "The account's password (kept in erp.ini as typed)"};
  switch (kind) {
    case kErpScriptApi: return {url, login, password};
    case kErpMakor: return {{"url", "Makor URL", "The Makor server; http:// is put in front when no scheme is given"},
                            user, password};
    case kErpRazor: return {user, password};
    case kErpAuditBench: return {{"url", "Customer ID", "The customer the reports are filed under"}};
    case kErpIqReseller: return {{"url", "App Alias", "The application alias of the account"}, user, password,
                                 {"misc", "Tenant Alias", "The tenant of the account"}};
    case kErpCycleLution: return {url, user, password};
    case kErpFtp: return {{"url", "Host:Port", "The FTP server; port 21 when none is given"},
                          {"user", "User", "The FTP account"}, password,
                          {"misc", "Folder", "The folder on the server the files go to"}};
    case kErpHttpPost: return {url, user, password};
    case kErpCustom: return {{"url", "Command Line", "The program run for each device; <DEVICE_XML> stands for its file"}};
    default: return {};
  }
}

// A tick box whose value is the text "1" when on and "0" when off.
PanelField Check(const std::string& key, const std::string& label, const std::string& group, bool on,
                 const std::string& tooltip) {
  return MakePanelField(key, label, group, FieldKind::kCheck, on ? "1" : "0", tooltip);
}

// Save and Close take the caller's group so they sit after its last field; only Save's tooltip
// differs between modes.
void AddButtons(std::vector<PanelField>& fields, const std::string& group, const std::string& save_tooltip) {
  fields.push_back(ButtonField("save", "Save", group, save_tooltip));
  fields.push_back(ButtonField("close", "Close", group, "Closes the window; what was not saved is dropped"));
}

// The format and script choices show the values in form.shown, with kChooseFormat and
// kChooseScript passed as their placeholders.
void AddScriptApiFields(std::vector<PanelField>& fields, const ErpForm& form, const std::string& group,
                        const std::vector<std::string>& scripts, bool erasure_station) {
  fields.push_back(ChoiceField("format", "XML Format", group, ErpFormatNames(), form.shown.format, kChooseFormat,
                               "The XML the script is given for each device"));
  fields.push_back(ChoiceField("script", "Script", group, scripts, form.shown.script, kChooseScript,
                               "The .api file of the scripts folder that talks to the API"));
  // form.stages holds one int per stage, where nonzero means chosen; the flags pass through
  // PositionsText to become the multi-choice field's value.
  std::vector<bool> chosen;
  for (int on : form.stages) chosen.push_back(on != 0);
  PanelField stages =
      MakePanelField("stages", "Run the Script At", kStagesGroup, FieldKind::kMulti, PositionsText(chosen),
                     "The points of a client's work the script runs at; an erasure station runs "
                     "only the drive stages. Taken when saved as the ERP in use");
  stages.choices = ScriptStageNames();
  fields.push_back(stages);
  // The notice only explains the restriction; all six stages stay listed either way.
  if (erasure_station) {
    fields.push_back(MakePanelField("erasure_station", "Erasure Station", kStagesGroup, FieldKind::kNotice,
                                    "The client profile in force makes the benches erasure stations: they run the "
                                    "script only at stages 2, 3 and 4."));
  }
}

}  // namespace

// ErpModeFields shows form.method_check as a position in this list through IndexChoiceField, so
// reordering the names changes which one each stored value shows.
const std::vector<std::string>& MethodCheckNames() {
  static const std::vector<std::string> names = {"No Method Check", "If Available Use Method",
                                                 "Wait Until Available and Use Method",
                                                 "Use Method as Erasure Trigger Only"};
  return names;
}

// Stages 0, 1 and 5 carry "(not ES)" because an erasure station skips them, which matches the
// notice's stages 2, 3 and 4.
const std::vector<std::string>& ScriptStageNames() {
  static const std::vector<std::string> names = {
      "0:  System Start  (not ES)", "1:  System After Testing  (not ES)", "2:  Drive Method",
      "3:  Drive Pre-Erase",        "4:  Drive Post-Erase",               "5:  System Completed  (not ES)"};
  return names;
}

const std::vector<std::string>& ErpFormatNames() {
  static const std::vector<std::string> names = {"Standard Format XML", "Makor Format XML"};
  return names;
}

std::vector<PanelField> ErpModeFields(const ErpForm& form, const std::vector<std::string>& scripts,
                                      bool erasure_station, const std::string& message) {
  std::vector<PanelField> fields;
  // The kind names are copied into a vector, the type IndexChoiceField takes.
  const std::vector<std::string> kinds(ErpKindNames().begin(), ErpKindNames().end());
  fields.push_back(IndexChoiceField("erp_kind", "ERP", kErpGroup, kinds, form.kind,
                                    "The ERP whose settings are shown; each keeps its own"));
  fields.push_back(Check("is_default", "Use This ERP", kErpGroup, form.is_default,
                         "Ticked when saved: the server and its clients report to this ERP from then on"));
  fields.push_back(IndexChoiceField("method_check", "Erasure Method Check", kErpGroup, MethodCheckNames(),
                                    form.method_check, "How clients treat an erasure method the ERP supplies"));
  // The heading for the kind's own fields is the record's name followed by " Settings".
  const std::string group = form.shown.name + " Settings";
  if (form.kind == kNoErpKind) {
    fields.push_back(MakePanelField("no_erp", "No ERP", group, FieldKind::kNotice,
                                    "Saved as the ERP in use, this turns ERP work off: nothing is sent to an ERP."));
  }
  for (const KindField& k : KindFields(form.kind)) {
    // ErpRecordField is dereferenced without a check, so it must return a field for every key that
    // KindFields uses: "url", "user", "password" and "misc".
    PanelField f =
        MakePanelField(k.key, k.label, group, FieldKind::kText, *ErpRecordField(form.shown, k.key), k.tooltip);
    // Only the password field is masked on the page.
    f.masked = std::string(k.key) == "password";
    fields.push_back(f);
  }
  if (form.kind == kErpScriptApi) AddScriptApiFields(fields, form, group, scripts, erasure_station);
  // fields is never empty here, because the first three fields are always pushed. The last group
  // is kStagesGroup for the Script API, the kind's settings group when the kind showed fields or
  // the No ERP notice, and otherwise kErpGroup.
  const std::string last = fields.back().group;
  // The notice appears only when the last save reported something.
  if (!message.empty()) fields.push_back(MakePanelField("message", "Saved", last, FieldKind::kNotice, message));
  AddButtons(fields, last, "Writes erp.ini; with Use This ERP ticked the server switches to this ERP at once");
  return fields;
}

std::vector<PanelField> MarketModeFields(const MarketForm& form, const std::string& message) {
  std::vector<PanelField> fields;
  const std::vector<std::string> stores(MarketStoreNames().begin(), MarketStoreNames().end());
  fields.push_back(IndexChoiceField("store", "Store", kStoresGroup, stores, form.store,
                                    "The market store whose items are shown; each keeps its own"));
  // Keys, labels and boxes are all read at the same index i, so each must hold at least
  // kMarketItemCount entries.
  for (size_t i = 0; i < kMarketItemCount; ++i) {
    fields.push_back(Check(MarketItemKeys()[i], MarketItemLabels()[i], kItemsGroup, form.boxes[i] != 0,
                           "Priced on the chosen store when ticked"));
  }
  if (!message.empty()) fields.push_back(MakePanelField("message", "Saved", kItemsGroup, FieldKind::kNotice, message));
  AddButtons(fields, kItemsGroup, "Writes the chosen store's items to market.ini");
  return fields;
}

std::vector<PanelField> MethodMapModeFields(const MethodMapForm& form, const std::vector<std::string>& methods) {
  std::vector<PanelField> fields;
  fields.push_back(MakePanelField("map_name", "ERP/Database Map Name", kEntryGroup, FieldKind::kText, form.name,
                                  "The erasure method's name as the ERP or database gives it"));
  // This is a text field with the wipe methods attached as its choices.
  PanelField method = MakePanelField("map_method", "ZPX Method To Map", kEntryGroup, FieldKind::kText, form.method,
                                     "The wipe method the name stands for");
  method.choices = methods;
  fields.push_back(method);
  fields.push_back(ButtonField("add_mapping", "Add", kEntryGroup,
                               "Adds the pair before the chosen line, or at the end, and saves the map"));
  // Delete is enabled only while a map line is chosen (chosen >= 0).
  fields.push_back(ButtonField("delete_mapping", "Delete", kEntryGroup, "Removes the chosen line and saves the map",
                               form.chosen >= 0));
  // The label gives the count against the limit, so 3 lines read "3 of N Entries" where N is
  // kMaxMethodMapEntries; the value is the chosen row's index as text, or "" for none.
  PanelField map = MakePanelField("map", FormatText("%zu of %d Entries", form.lines.size(), kMaxMethodMapEntries),
                                  kMapGroup, FieldKind::kTable, form.chosen < 0 ? "" : std::to_string(form.chosen));
  map.columns = {"No.", "ERP/Database Name = ZPX Method"};
  // Rows are numbered from 1 for display, while the row keys are the 0-based positions that
  // form.chosen uses.
  for (size_t i = 0; i < form.lines.size(); ++i) {
    map.rows.push_back({std::to_string(i + 1), form.lines[i]});
    map.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(map);
  // The notice appears only when the map holds more lines than the limit.
  if (form.lines.size() > kMaxMethodMapEntries) {
    fields.push_back(MakePanelField("map_full", "Map Full", kMapGroup, FieldKind::kNotice,
                                    FormatText("MethodMap.ini keeps the first %d lines; the lines below them are "
                                               "not saved.", kMaxMethodMapEntries)));
  }
  // Close needs no save because Add and Delete already save the map.
  fields.push_back(ButtonField("close", "Close", kMapGroup, "Closes the window; the map is saved already"));
  return fields;
}
