/*
 * Drives the one ERP settings window in three modes, ERP, marketplace and method map, each opened
 * by its own Configure menu command and left by the close button. Each mode's form lives under
 * `mutex_`: Fields copies the forms and builds from the copies, Set routes by the current mode,
 * and the save buttons update the form under the lock, then write files and reconfigure without
 * it. A save reports through `message_`, shown with the ERP and marketplace fields; method map
 * refusals are shown as boxes.
 */
#include "console/erp_settings_window.h"

#include <memory>

#include "console/database_editor.h"
#include "console/erp_window_fields.h"
#include "console/panel_json.h"
#include "console/reporting_fields.h"
#include "console/shell.h"
#include "erp/script_file.h"
#include "foundation/log.h"
#include "platform/console.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"

namespace {

// Menu command ids the window registers its open handlers under.
constexpr int kMenuErpSettings = 10466;
constexpr int kMenuMarketplaceSettings = 10465;
constexpr int kMenuMethodMapping = 4004;

constexpr const char* kScriptExtension = ".api";
constexpr const char* kQuotesRefused = "The settings file cannot hold a double quote (\") or a line break.";
constexpr const char* kDevicePlaceholder = "<DEVICE_XML>";

// Why the file cannot hold `value` as record field `key` of `kind`, or "".
std::string RecordFieldRefusal(int kind, const std::string& key, const std::string& value) {
  // Refusals run in order: quotes and line breaks first, then length.
  if (!QuotableText(value)) return kQuotesRefused;
  size_t room = kErpFieldCapacity;
  // Saving adds the placeholder to a Custom command line that lacks it.
  if (kind == kErpCustom && key == "url" && value.find(kDevicePlaceholder) == std::string::npos) {
    // A Custom command line without the placeholder gets 13 fewer characters, the space and the
    // 12-character placeholder that saving adds.
    room -= std::string(" ").size() + std::string(kDevicePlaceholder).size();
  }
  // The message names the room left for this field, which differs for a Custom command line.
  if (value.size() > room) return FormatText("This field holds at most %zu characters.", room);
  return {};
}

const char* ModeTitle(ErpWindowMode mode) {
  switch (mode) {
    case ErpWindowMode::kMarket: return "Marketplace Settings";
    case ErpWindowMode::kMethodMap: return "ERP/Database Erasure Method Mapping";
    default: return "ERP Settings";
  }
}

// Builds the model JSON from fields, title and closed state; each of these reads takes the lock
// separately.
std::string ModelJson() {
  ErpSettingsWindow& window = GetErpSettingsWindow();
  const std::vector<PanelField> fields = window.Fields();
  const std::string title = window.Title();
  return WindowModelJson(title, window.Mode() == ErpWindowMode::kClosed, fields);
}

}  // namespace

// A function-local static: one window for the whole program, built on first use.
ErpSettingsWindow& GetErpSettingsWindow() {
  static ErpSettingsWindow window;
  return window;
}

// Refuses closed as a target and refuses while any mode is open. Only the mode's file is read,
// before the lock; the mode is checked again under the lock, so when two opens race only the first
// takes the window and the other returns false.
bool ErpSettingsWindow::Open(ErpWindowMode mode) {
  if (mode == ErpWindowMode::kClosed || Mode() != ErpWindowMode::kClosed) return false;
  ErpForm erp;
  MarketForm market;
  MethodMapForm map;
  // Forms of the other modes stay default and replace any left from an earlier opening.
  if (mode == ErpWindowMode::kErp) erp = OpenErpForm(LoadErpFile());
  if (mode == ErpWindowMode::kMarket) market = OpenMarketForm(LoadMarketFile());
  if (mode == ErpWindowMode::kMethodMap) map.lines = MethodMapLines(LoadMethodMap());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mode_ != ErpWindowMode::kClosed) return false;
    mode_ = mode;
    erp_ = std::move(erp);
    market_ = std::move(market);
    map_ = std::move(map);
    message_.clear();
  }
  // Signalled after the lock is released.
  GetConsole().PanelChanged(kErpWindowName);
  return true;
}

ErpWindowMode ErpSettingsWindow::Mode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_;
}

std::string ErpSettingsWindow::Title() { return ModeTitle(Mode()); }

std::vector<PanelField> ErpSettingsWindow::Fields() {
  ErpWindowMode mode;
  ErpForm erp;
  MarketForm market;
  MethodMapForm map;
  std::string message;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mode = mode_;
    erp = erp_;
    market = market_;
    map = map_;
    message = message_;
  }
  switch (mode) {
    case ErpWindowMode::kErp:
      // The script list and the erasure station setting are read only for the Script API kind.
      if (erp.kind != kErpScriptApi) return ErpModeFields(erp, {}, false, message);
      return ErpModeFields(erp, ListScripts(kScriptExtension), GetProductSettings()->erasure_station != 0, message);
    case ErpWindowMode::kMarket: return MarketModeFields(market, message);
    case ErpWindowMode::kMethodMap:
      return MethodMapModeFields(map, GetProfileHooks().options_for("PRIMARY_ERASURE_METHOD"));
    case ErpWindowMode::kClosed: break;
  }
  return {MakePanelField("closed", "Closed", "ERP Settings", FieldKind::kNotice,
                         "This window is closed. Open it again from the Configure menu of the console.")};
}

std::string ErpSettingsWindow::Command(const std::string& command, const PanelArgs& args) {
  // Every command is refused while closed, the close button included.
  if (Mode() == ErpWindowMode::kClosed) return "The window is closed.";
  if (command == "set") return Set(PanelArg(args, "key"), PanelArg(args, "value"));
  if (command == "run") return Run(PanelArg(args, "button"));
  return "unknown command " + command;
}

std::string ErpSettingsWindow::Set(const std::string& key, const std::string& value) {
  switch (Mode()) {
    case ErpWindowMode::kErp: return SetErpField(key, value);
    case ErpWindowMode::kMarket: return SetMarketField(key, value);
    case ErpWindowMode::kMethodMap: return SetMapField(key, value);
    case ErpWindowMode::kClosed: break;
  }
  return "The window is closed.";
}

std::string ErpSettingsWindow::SetErpField(const std::string& key, const std::string& value) {
  // The script list is read before the lock: it is a folder listing.
  const std::vector<std::string> scripts = key == "script" ? ListScripts(kScriptExtension) : std::vector<std::string>{};
  std::lock_guard<std::mutex> lock(mutex_);
  ErpForm& form = erp_;
  if (key == "erp_kind") {
    int kind = 0;
    // The kind must parse within kErpKindCount - 1; choosing one shows its saved record and clears
    // the last save message.
    if (!ParseCount(value, kErpKindCount - 1, kind)) return "no such ERP";
    ShowErpKind(form, kind);
    message_.clear();
    return {};
  }
  if (key == "is_default") {
    int on = 0;
    if (!ParseSwitch(value, on)) return "the box is 0 or 1";
    form.is_default = on != 0;
    return {};
  }
  if (key == "method_check") {
    return ParseCount(value, static_cast<int>(MethodCheckNames().size()) - 1, form.method_check) ? ""
                                                                                                  : "no such method check";
  }
  if (key == "stages") {
    std::vector<bool> chosen;
    if (!ParsePositions(value, form.stages.size(), chosen)) return "no such stage";
    // Each stage becomes 1 or 0 by its position in the parsed list.
    for (size_t i = 0; i < chosen.size(); ++i) form.stages[i] = chosen[i] ? 1 : 0;
    return {};
  }
  if (key == "format") {
    return ChosenEntry(ErpFormatNames(), form.shown.format, kChooseFormat, value, form.shown.format) ? ""
                                                                                                    : "no such format";
  }
  if (key == "script") {
    return ChosenEntry(scripts, form.shown.script, kChooseScript, value, form.shown.script) ? "" : "no such script";
  }
  // Any other key names a text field of the record; a refused value leaves the field as it was.
  std::string* field = ErpRecordField(form.shown, key);
  if (field == nullptr) return "unknown field " + key;
  const std::string refused = RecordFieldRefusal(form.kind, key, value);
  if (!refused.empty()) return refused;
  *field = value;
  return {};
}

std::string ErpSettingsWindow::SetMarketField(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "store") {
    int store = 0;
    if (!ParseCount(value, kMarketStoreCount - 1, store)) return "no such store";
    ShowMarketStore(market_, store);
    message_.clear();
    return {};
  }
  for (size_t i = 0; i < kMarketItemCount; ++i) {
    if (key == MarketItemKeys()[i]) return ParseSwitch(value, market_.boxes[i]) ? "" : "the box is 0 or 1";
  }
  return "unknown field " + key;
}

std::string ErpSettingsWindow::SetMapField(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "map") {
    int at = 0;
    if (!ParseCount(value, static_cast<int>(map_.lines.size()) - 1, at)) return "no such line";
    // Choosing the chosen line again lets go of it, so that the next pair goes at the end.
    map_.chosen = at == map_.chosen ? -1 : at;
    return {};
  }
  if (!QuotableText(value)) return kQuotesRefused;
  if (key == "map_name") {
    // The list keeps each pair as "name = method" and splits it at the first "=".
    if (value.find('=') != std::string::npos) return "A map name cannot hold \"=\".";
    map_.name = value;
    return {};
  }
  if (key == "map_method") {
    map_.method = value;
    return {};
  }
  return "unknown field " + key;
}

// Close is accepted in any mode and needs no file work, so it just sets the mode under the lock.
std::string ErpSettingsWindow::Run(const std::string& button) {
  if (button == "close") {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = ErpWindowMode::kClosed;
    return {};
  }
  const ErpWindowMode mode = Mode();
  // Each button is matched with the mode it belongs to; e.g. "save" in method map mode falls
  // through to "unknown button".
  if (button == "save" && mode == ErpWindowMode::kErp) return SaveErp();
  if (button == "save" && mode == ErpWindowMode::kMarket) return SaveMarket();
  if ((button == "add_mapping" || button == "delete_mapping") && mode == ErpWindowMode::kMethodMap) {
    return ChangeMap(button == "add_mapping");
  }
  return "unknown button " + button;
}

std::string ErpSettingsWindow::SaveErp() {
  ErpForm form;
  bool configure = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // SaveErpForm changes `erp_` itself, so the window keeps the saved state; the copy is what the
    // file write and reconfiguration use outside the lock.
    configure = SaveErpForm(erp_);
    form = erp_;
  }
  std::string message = "Saved erp.ini. ";
  if (configure) {
    // The Makor wrapper is configured here, a child process: no lock is held.
    MakorSetup makor;
    // Builds a new working configuration from the saved file and the current one and publishes it
    // as a new shared constant object.
    SetErpWorking(std::make_shared<const ErpWorking>(ConfigureERP(form.file, *GetErpWorking(), true, &makor)));
    message += form.kind == kNoErpKind ? "No ERP is in use." : form.shown.name + " is the ERP in use.";
    if (form.kind == kErpMakor) message += "\r\nMakor API Status: " + makor.message;
  } else {
    message += "The ERP in use stays as it was.";
  }
  // The file is written after the reconfiguration; when the write fails the message tells only
  // that.
  if (!SaveErpFile(form.file)) message = "erp.ini could not be written.";
  std::lock_guard<std::mutex> lock(mutex_);
  message_ = message;
  // The result goes to `message_` for the fields to show, so the command itself always answers "".
  return {};
}

std::string ErpSettingsWindow::SaveMarket() {
  MarketSettings settings;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    SaveMarketForm(market_);
    settings = market_.settings;
  }
  const bool saved = SaveMarketSettings(settings);
  // Settings are read back in only after a successful write.
  if (saved) LoadMarketSettings();
  std::lock_guard<std::mutex> lock(mutex_);
  message_ = saved ? "Saved market.ini." : "market.ini could not be written.";
  return {};
}

// Changes the lines under the lock, then writes the file from a copy without it; a refused change
// writes nothing.
std::string ErpSettingsWindow::ChangeMap(bool add) {
  PanelRefusal refusal;
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (add) {
      // AddMethodMapLine answers "" when the line was added, which leaves the refusal empty.
      refusal = {"Erasure Method Mapping", AddMethodMapLine(map_)};
    } else if (!DeleteMethodMapLine(map_)) {
      refusal = {"No Selection Made", "You must first select a line to delete."};
    }
    lines = map_.lines;
  }
  if (refusal.Refused()) return ShowRefusal(refusal);
  if (!SaveMethodMap(MethodMapFromLines(lines))) {
    return ShowRefusal({"Erasure Method Mapping", "MethodMap.ini could not be written."});
  }
  return {};
}

// Registered with a JSON builder, so the title and the closed state travel with the fields; the
// three menu commands only open the window in their mode.
void RegisterErpSettingsWindow() {
  PanelModel model;
  model.json = ModelJson;
  model.command = [](const std::string& command, const PanelArgs& args) {
    return GetErpSettingsWindow().Command(command, args);
  };
  RegisterPanel(kErpWindowName, std::move(model));
  Shell& shell = GetShell();
  shell.Register(kMenuErpSettings, [] { GetErpSettingsWindow().Open(ErpWindowMode::kErp); });
  shell.Register(kMenuMarketplaceSettings, [] { GetErpSettingsWindow().Open(ErpWindowMode::kMarket); });
  shell.Register(kMenuMethodMapping, [] { GetErpSettingsWindow().Open(ErpWindowMode::kMethodMap); });
}
