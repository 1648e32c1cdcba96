/*
 * Turns a list view state into the one JSON object that both the "listview" panel and its live
 * stream send, and registers both at start-up. The panel's model reads the current list view on
 * each request. Its commands go to RunListViewCommand. Each stream event takes one snapshot,
 * serializes it whole and moves the page's seen version to that snapshot's version. The client
 * link's listview_update service is also pointed at ListViewUpdate here.
 */
#include "console/listview_panel.h"

#include "clientlink/services.h"
#include "console/json_writer.h"
#include "console/live_stream.h"
#include "console/panels.h"
#include "monitor/listview_match.h"
#include "monitor/listview_rows.h"

namespace {

void WriteStrings(JsonWriter& w, const std::vector<std::string>& texts) {
  w.BeginArray();
  for (const std::string& t : texts) w.String(t);
  w.EndArray();
}

// `row` is the disk's ready-made text row, which the caller takes from ListViewDiskRows by the
// disk's position.
void WriteDisk(JsonWriter& w, const ListViewDisk& d, const std::string& row) {
  w.BeginObject();
  w.Key("serial").String(d.serial).Key("percent").Number(ListViewDiskPercent(d));
  w.Key("manufacturer").String(d.manufacturer).Key("model").String(d.model);
  w.Key("capacity").String(d.capacity).Key("type").String(d.type).Key("method").String(d.method);
  w.Key("status").String(d.status).Key("speed").String(d.speed).Key("elapsed").String(d.elapsed);
  w.Key("remaining").String(d.remaining).Key("row").String(row);
  w.EndObject();
}

// Takes an index rather than the system itself because CreateListEntry needs the system's position
// in the table.
void WriteSystem(JsonWriter& w, const ListViewState& view, size_t index) {
  const ExpectedSystem& s = view.table.systems[index];
  w.BeginObject();
  w.Key("serial").String(s.serial).Key("model").String(s.model).Key("mac").String(s.mac);
  w.Key("manufacturer").String(s.manufacturer).Key("type").String(s.type).Key("ip").String(s.ip);
  w.Key("rack_id").String(s.rack_id).Key("rack_asset").String(s.rack_asset);
  w.Key("status").String(s.status).Key("expected").Number(s.expected_disks).Key("reported").Number(s.reported_disks);
  w.Key("progress").Number(s.lowest_progress).Key("state").Number(s.state).Key("command").String(s.command);
  w.Key("cells").BeginArray();
  // Cells follow settings.columns in order, so cell i belongs to the column at position i of the
  // "columns" array.
  for (const ListViewColumn& c : view.settings.columns) w.String(ListViewCell(s, c.code));
  w.EndArray();
  w.Key("row").String(CreateListEntry(view.table, view.settings.columns, static_cast<int>(index)));
  std::vector<std::string> rows = ListViewDiskRows(s);
  w.Key("disks").BeginArray();
  // rows is read by each disk's position in s.disks.
  for (size_t i = 0; i < s.disks.size(); ++i) WriteDisk(w, s.disks[i], rows[i]);
  w.EndArray();
  w.EndObject();
}

}  // namespace

std::string ListViewJson(const ListViewState& view) {
  JsonWriter w;
  w.BeginObject();
  w.Key("version").Number(static_cast<int64_t>(view.version));
  w.Key("csv").String(view.settings.last_csv).Key("profile").String(view.settings.pxe_profile);
  w.Key("columns").BeginArray();
  for (const ListViewColumn& c : view.settings.columns) {
    w.BeginObject().Key("caption").String(c.caption).Key("code").Number(c.code).Key("width").Number(c.width).EndObject();
  }
  w.EndArray();
  // The CSV and profile choices for the configuration window are read again on every call.
  w.Key("csvs");
  WriteStrings(w, ListViewCsvFiles());
  w.Key("profiles");
  WriteStrings(w, ListViewProfiles());
  w.Key("error").String(view.load_error);
  w.Key("status_line").String(ListViewStatusLine(view.table));
  w.Key("header").String(ListViewHeaderLine(view.settings.columns));
  w.Key("systems").BeginArray();
  for (size_t i = 0; i < view.table.systems.size(); ++i) WriteSystem(w, view, i);
  w.EndArray();
  w.EndObject();
  return w.Text();
}

void RegisterListViewPanel() {
  PanelModel model;
  model.json = [] { return ListViewJson(CurrentListView()); };
  model.command = [](const std::string& command, const PanelArgs& args) { return RunListViewCommand(command, args); };
  RegisterPanel("listview", std::move(model));

  LiveSource source;
  source.wait = WaitForListViewChange;
  // The list is small: every event carries it whole.
  source.event = [](uint64_t& seen) {
    ListViewState view = CurrentListView();
    seen = view.version;
    return ListViewJson(view);
  };
  // These run once per page stream, from LiveStream's holder, at its start and end.
  source.opened = ListViewPageOpened;
  source.closed = ListViewPageClosed;
  RegisterLiveSource("listview", std::move(source));

  // Answers the client link's HB_LISTVIEW_UPDATE.
  GetClientLinkServices().listview_update = ListViewUpdate;
}
