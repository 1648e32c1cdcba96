/*
 * Turns a MonitorView into the JSON the monitor page reads. HeadJson renders the model-wide
 * members as a bare fragment, WholeJson wraps it with the version and every slot, and
 * MonitorStreamDiff::Event picks between that whole model and a slot-only delta. SlotValues
 * renders each slot's thirteen fields as JSON text in kSlotFieldNames order, and AppendSlot and
 * the diff rely on that shared order to pair names with values by position. A MonitorStreamDiff
 * remembers the head, layout version and slot values it last sent, so one instance and one `seen`
 * counter must serve the same page on every call.
 */
#include "console/monitor_json.h"

#include <utility>

#include "console/json_writer.h"

namespace {

// Entry i names field i of SlotFields; entry 0 must stay "ip", because Event treats values[0] as
// the slot's identity.
constexpr const char* kSlotFieldNames[MonitorStreamDiff::kSlotFields] = {
    "ip", "alias", "group", "x", "y", "width", "height", "state", "image", "line1", "line2", "progress", "apple"};

// Every value is already JSON text (strings quoted, numbers and the bool bare), so comparing two
// SlotFields entries compares exactly what the page would receive.
MonitorStreamDiff::SlotFields SlotValues(const MonitorSlotView& s) {
  return {JsonQuote(s.ip),           JsonQuote(s.alias),        std::to_string(s.group),
          std::to_string(s.x),       std::to_string(s.y),       std::to_string(s.width),
          std::to_string(s.height),  std::to_string(s.state),   JsonQuote(s.image),
          JsonQuote(s.line1),        JsonQuote(s.line2),        JsonQuote(s.progress),
          s.apple ? "true" : "false"};
}

void AppendSlot(std::string& out, const MonitorStreamDiff::SlotFields& values) {
  out += '{';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += kSlotFieldNames[i];
    out += "\":";
    out += values[i];
  }
  out += '}';
}

// The members of the model other than its version and slots, as one JSON fragment.
std::string HeadJson(const MonitorView& view) {
  JsonWriter json;
  json.BeginObject()
      .Key("title").String(view.title)
      .Key("mode").Number(view.mode)
      .Key("layout").String(view.layout)
      .Key("scale").Number(view.scale)
      .Key("line1").Number(view.line1)
      .Key("line2").Number(view.line2)
      .Key("start").String(view.start)
      .Key("layouts").BeginArray();
  for (const std::string& name : view.layouts) json.String(name);
  json.EndArray().Key("groups").BeginArray();
  for (const MonitorGroupView& g : view.groups) {
    json.BeginObject()
        .Key("x").Number(g.x)
        .Key("y").Number(g.y)
        .Key("width").Number(g.width)
        .Key("height").Number(g.height)
        .Key("label").String(g.label)
        .Key("server").String(g.server)
        .EndObject();
  }
  json.EndArray().EndObject();
  const std::string& text = json.Text();
  // The writer's object is rendered whole and its outer braces are dropped: {"title":"A",...}
  // becomes "title":"A",..., ready to splice between "version" and "slots".
  return text.substr(1, text.size() - 2);
}

std::string WholeJson(const MonitorView& view, const std::string& head,
                      std::vector<MonitorStreamDiff::SlotFields>* sent) {
  std::string out = "{\"version\":" + std::to_string(view.version) + "," + head + ",\"slots\":[";
  // sent is cleared and refilled so that it holds exactly this event's slots, index for index with
  // view.slots.
  if (sent != nullptr) sent->clear();
  for (size_t i = 0; i < view.slots.size(); ++i) {
    MonitorStreamDiff::SlotFields values = SlotValues(view.slots[i]);
    if (i > 0) out += ',';
    AppendSlot(out, values);
    if (sent != nullptr) sent->push_back(std::move(values));
  }
  out += "]}";
  return out;
}

}  // namespace

// A null record means the plain model request leaves no diff state behind.
std::string MonitorModelJson(const MonitorView& view) { return WholeJson(view, HeadJson(view), nullptr); }

std::string MonitorStreamDiff::Event(const MonitorView& view, uint64_t& seen) {
  std::string head = HeadJson(view);
  // Committing the head, layout version and `seen` here means the next call compares against what
  // this whole event carried.
  auto whole_event = [&] {
    started_ = true;
    layout_version_ = view.layout_version;
    head_ = std::move(head);
    seen = view.version;
    return WholeJson(view, head_, &sent_);
  };
  // A new page (`seen` 0), a layout change, a changed head or a different slot count leaves sent_
  // useless for index-by-index comparison, so the whole model goes instead.
  if (whole_ || !started_ || seen == 0 || view.layout_version != layout_version_ || head != head_ ||
      view.slots.size() != sent_.size()) {
    return whole_event();
  }
  std::string out = "{\"version\":" + std::to_string(view.version) + ",\"slots\":[";
  std::vector<std::pair<size_t, SlotFields>> moved;
  for (size_t i = 0; i < view.slots.size(); ++i) {
    const MonitorSlotView& slot = view.slots[i];
    // Only slots newer than the page's last event go out: with seen 40, a slot at version 41 is
    // sent and one at 40 is skipped.
    if (slot.version <= seen) continue;
    SlotFields values = SlotValues(slot);
    // The page finds a slot by its address: a slot given another one is drawn anew.
    if (values[0] != sent_[i][0]) return whole_event();
    if (!moved.empty()) out += ',';
    out += "{\"ip\":" + values[0];
    for (size_t f = 1; f < kSlotFields; ++f) {
      // Unchanged fields are left out, so a slot whose version moved with no field differing goes
      // as {"ip":...} alone.
      if (values[f] == sent_[i][f]) continue;
      out += ",\"";
      out += kSlotFieldNames[f];
      out += "\":";
      out += values[f];
    }
    out += '}';
    moved.emplace_back(i, std::move(values));
  }
  out += "]}";
  // sent_ takes the new values only once the delta is complete; an early whole_event return
  // rebuilds it instead.
  for (auto& [i, values] : moved) sent_[i] = std::move(values);
  // Even an event with no slots moves `seen`, and it reads {"version":n,"slots":[]}.
  seen = view.version;
  return out;
}
