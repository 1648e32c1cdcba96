/*
 * Tests the monitor's JSON. MonitorModelJson writes the whole MonitorView, and MonitorStreamDiff
 * keeps, for one page, a record of what it last sent and turns each new view into that page's next
 * event. The first event is the whole model. After it, an event names each slot whose version has
 * moved, by ip and followed by only the fields that differ from what the page was sent. A change
 * of layout_version, of a model-wide value, of the layout list or of a slot's ip sends the whole
 * model again. Event sets the caller's seen value to the view's version, and a diff built with
 * true sends the whole model every time.
 */
#include "console/monitor_json.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The model is at version 7 and its slots at 5 and 6, both below it. The two slots differ only in
// ip, x, line2 and version.
MonitorView TwoSlots() {
  MonitorView v;
  v.version = 7;
  v.layout_version = 3;
  v.title = "ZPX System Monitor";
  v.layout = "bench.cfg";
  v.start = "10.0.0.3";
  v.layouts = {"bench.cfg"};
  // The quoted label checks that quotes are escaped as \" in the JSON.
  v.groups = {{10, 20, 270, 141, "Bench \"A\"", "10.0.0.1"}};
  MonitorSlotView a;
  a.ip = "10.0.0.1";
  a.x = 10;
  a.y = 10;
  a.width = 120;
  a.height = 86;
  a.state = 1;
  a.image = "WAITING";
  a.line2 = "10.0.0.1";
  a.version = 5;
  MonitorSlotView b = a;
  b.ip = "10.0.0.2";
  b.x = 140;
  b.line2 = "10.0.0.2";
  b.version = 6;
  v.slots = {a, b};
  return v;
}

// Only the whole model carries a title, which tells a full event from a delta.
bool IsWhole(const std::string& event) { return event.find("\"title\":") != std::string::npos; }

TEST(MonitorModelJson, CarriesEveryFieldUnderItsName) {
  // Fields that TwoSlots leaves alone come out with MonitorView's defaults. Neither layout_version
  // nor the slot versions appear, only the model's version.
  EXPECT_EQ(MonitorModelJson(TwoSlots()),
            "{\"version\":7,\"title\":\"ZPX System Monitor\",\"mode\":0,\"layout\":\"bench.cfg\",\"scale\":100,"
            "\"line1\":10420,\"line2\":10426,\"start\":\"10.0.0.3\",\"layouts\":[\"bench.cfg\"],"
            "\"groups\":[{\"x\":10,\"y\":20,\"width\":270,\"height\":141,\"label\":\"Bench \\\"A\\\"\","
            "\"server\":\"10.0.0.1\"}],\"slots\":["
            "{\"ip\":\"10.0.0.1\",\"alias\":\"\",\"group\":0,\"x\":10,\"y\":10,\"width\":120,\"height\":86,"
            "\"state\":1,\"image\":\"WAITING\",\"line1\":\"\",\"line2\":\"10.0.0.1\",\"progress\":\"\",\"apple\":false},"
            "{\"ip\":\"10.0.0.2\",\"alias\":\"\",\"group\":0,\"x\":140,\"y\":10,\"width\":120,\"height\":86,"
            "\"state\":1,\"image\":\"WAITING\",\"line1\":\"\",\"line2\":\"10.0.0.2\",\"progress\":\"\",\"apple\":false}]}");
}

// After the whole model, each change gives the event a page that saw the model gets.
TEST(MonitorStreamDiff, SendsOnlyMovedSlotsWithTheirChangedFields) {
  struct Case {
    const char* what;
    std::function<void(MonitorView&)> change;
    std::string event;  // "" : the whole model
  } cases[] = {
      {"one slot changes state, picture and progress",
       [](MonitorView& v) {
         v.slots[1].state = 2;
         v.slots[1].image = "DOWNLOAD";
         v.slots[1].progress = "40%";
         v.slots[1].version = 8;
       },
       "{\"version\":8,\"slots\":[{\"ip\":\"10.0.0.2\",\"state\":2,\"image\":\"DOWNLOAD\",\"progress\":\"40%\"}]}"},
      {"a slot that moved back to what the page has is named alone",
       [](MonitorView& v) { v.slots[0].version = 8; },
       "{\"version\":8,\"slots\":[{\"ip\":\"10.0.0.1\"}]}"},
      {"both slots, texts and the Apple mark",
       [](MonitorView& v) {
         v.slots[0].line1 = "Latitude 5400";
         v.slots[0].version = 8;
         v.slots[1].apple = true;
         v.slots[1].version = 8;
       },
       "{\"version\":8,\"slots\":[{\"ip\":\"10.0.0.1\",\"line1\":\"Latitude 5400\"},"
       "{\"ip\":\"10.0.0.2\",\"apple\":true}]}"},
      {"a change of the layout", [](MonitorView& v) { v.layout_version = 4; }, ""},
      {"a model-wide value", [](MonitorView& v) { v.scale = 150; }, ""},
      {"a new layout list", [](MonitorView& v) { v.layouts.push_back("other.cfg"); }, ""},
      {"a slot given another address",
       [](MonitorView& v) {
         v.slots[0].ip = "10.0.0.9";
         v.slots[0].version = 8;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MonitorView view = TwoSlots();
    MonitorStreamDiff diff;
    uint64_t seen = 0;
    // The first event of each new diff is the whole model, and it sets seen to 7.
    ASSERT_TRUE(IsWhole(diff.Event(view, seen)));
    EXPECT_EQ(seen, 7u);
    c.change(view);
    view.version = 8;
    std::string event = diff.Event(view, seen);
    if (c.event.empty()) {
      EXPECT_EQ(event, MonitorModelJson(view));
    } else {
      EXPECT_EQ(event, c.event);
    }
    EXPECT_EQ(seen, 8u);
  }
}

TEST(MonitorStreamDiff, ComparesWithWhatThisPageWasSent) {
  MonitorView view = TwoSlots();
  MonitorStreamDiff early;
  uint64_t early_seen = 0;
  early.Event(view, early_seen);
  view.slots[0].state = 5;
  view.slots[0].version = view.version = 8;
  EXPECT_EQ(early.Event(view, early_seen), "{\"version\":8,\"slots\":[{\"ip\":\"10.0.0.1\",\"state\":5}]}");
  // A page that opens now starts from the whole model, whatever other pages were sent.
  MonitorStreamDiff late = early;
  uint64_t late_seen = 0;
  EXPECT_EQ(late.Event(view, late_seen), MonitorModelJson(view));
  // Back to state 1: the early page was sent 5, so it hears of it.
  view.slots[0].state = 1;
  view.slots[0].version = view.version = 9;
  // The comparison is with what early was sent (state 5), not with TwoSlots' original state 1, so
  // the return to 1 is sent.
  EXPECT_EQ(early.Event(view, early_seen), "{\"version\":9,\"slots\":[{\"ip\":\"10.0.0.1\",\"state\":1}]}");
}

TEST(MonitorStreamDiff, WholeModeSendsTheWholeModelEveryTime) {
  MonitorView view = TwoSlots();
  // Built with true, the diff sends no deltas, even after a first event.
  MonitorStreamDiff diff(true);
  uint64_t seen = 0;
  diff.Event(view, seen);
  view.slots[1].state = 5;
  view.slots[1].version = view.version = 8;
  EXPECT_EQ(diff.Event(view, seen), MonitorModelJson(view));
}

}  // namespace
