/*
 * Checks the panel layer in two ways. PanelFieldsJson turns PanelField records into the page's
 * JSON: each kind adds only the members it is drawn from, and buttons are listed again as
 * commands. The server panel is built from sections registered by name. PanelJson renders it, and
 * RunPanelCommand hands each command to the section that owns the named field.
 */
#include "console/panels.h"

#include <gtest/gtest.h>

#include "console/panel_json.h"

namespace {

// The label is "Label " plus the key and the group is fixed, so each expected object follows from
// the key. Other members keep their defaults, which is why an empty value and enabled true appear
// where nothing was set.
PanelField MakeField(const std::string& key, FieldKind kind) {
  PanelField f;
  f.key = key;
  f.label = "Label " + key;
  f.group = "Group";
  f.kind = kind;
  return f;
}

TEST(PanelFieldsJson, EachKindCarriesWhatThePageDrawsItFrom) {
  PanelField table = MakeField("t", FieldKind::kTable);
  table.columns = {"MAC Address", "Status"};
  table.rows = {{"00:11", "Loaded from File"}};
  PanelField notice = MakeField("n", FieldKind::kNotice);
  notice.value = "line\r\nnext";
  PanelField button = MakeField("b", FieldKind::kButton);
  button.prompt = "Save As";
  PanelField window = MakeField("w", FieldKind::kButton);
  window.value = "/static/window.html?model=W";
  window.runs = true;
  window.enabled = false;
  PanelField choice = MakeField("c", FieldKind::kChoice);
  choice.choices = {"One", "Two"};
  choice.value = "1";
  choice.enabled = false;
  // The kNone field is passed last, and its key never shows up in the expected text, so a field of
  // no kind is left out entirely. Each other kind adds its own members after enabled, and the
  // notice's CR LF comes out escaped.
  const std::string json = PanelFieldsJson({table, notice, button, window, choice, MakeField("hidden", FieldKind::kNone)});
  // Only the two button fields are listed again under commands, in field order, each with its key
  // as name and its own enabled flag.
  EXPECT_EQ(json,
            "{\"fields\":["
            "{\"key\":\"t\",\"label\":\"Label t\",\"group\":\"Group\",\"kind\":\"table\",\"value\":\"\",\"enabled\":true,"
            "\"columns\":[\"MAC Address\",\"Status\"],\"rows\":[[\"00:11\",\"Loaded from File\"]]},"
            "{\"key\":\"n\",\"label\":\"Label n\",\"group\":\"Group\",\"kind\":\"notice\",\"value\":\"line\\r\\nnext\","
            "\"enabled\":true},"
            "{\"key\":\"b\",\"label\":\"Label b\",\"group\":\"Group\",\"kind\":\"button\",\"value\":\"\",\"enabled\":true,"
            "\"prompt\":\"Save As\"},"
            "{\"key\":\"w\",\"label\":\"Label w\",\"group\":\"Group\",\"kind\":\"button\","
            "\"value\":\"/static/window.html?model=W\",\"enabled\":false,\"runs\":true},"
            "{\"key\":\"c\",\"label\":\"Label c\",\"group\":\"Group\",\"kind\":\"choice\",\"value\":\"1\","
            "\"enabled\":false,\"choices\":[\"One\",\"Two\"]}"
            "],\"commands\":["
            "{\"name\":\"b\",\"label\":\"Label b\",\"enabled\":true},"
            "{\"name\":\"w\",\"label\":\"Label w\",\"enabled\":false}"
            "]}");
}

TEST(ServerPanel, ShowsTheLogLevelThenEachSectionAndRoutesCommandsByField) {
  std::vector<std::string> seen;
  // Each section is a pair: a function that lists its fields and a handler for commands on them.
  // Each handler here records what reached it, so the routing can be checked.
  RegisterServerPanelSection("First", {[] { return std::vector<PanelField>{MakeField("alpha", FieldKind::kText)}; },
                                       [&seen](const std::string& command, const PanelArgs& args) {
                                         // A set command names its field in key and a run names it
                                         // in button. Joining both covers either case; for
                                         // example, set on alpha gives "First set alpha" because
                                         // button is empty.
                                         seen.push_back("First " + command + " " + PanelArg(args, "key") +
                                                        PanelArg(args, "button"));
                                         return std::string();
                                       }});
  RegisterServerPanelSection("Second", {[] { return std::vector<PanelField>{MakeField("beta", FieldKind::kButton)}; },
                                        [&seen](const std::string& command, const PanelArgs& args) {
                                          seen.push_back("Second " + command + " " + PanelArg(args, "button"));
                                          return std::string();
                                        }});
  // Without a handler the section's fields are read only, and a set on gamma is refused with a
  // message.
  RegisterServerPanelSection("Shown only", {[] { return std::vector<PanelField>{MakeField("gamma", FieldKind::kText)}; },
                                            nullptr});

  const std::string json = PanelJson(kServerPanelName);
  // Comparing positions in the JSON shows the built-in loglevel field ahead of every registered
  // section, and the sections in registration order.
  const size_t log = json.find("\"key\":\"loglevel\"");
  const size_t alpha = json.find("\"key\":\"alpha\"");
  const size_t beta = json.find("\"key\":\"beta\"");
  ASSERT_NE(log, std::string::npos);
  EXPECT_LT(log, alpha);
  EXPECT_LT(alpha, beta);

  // An empty reply means the command was accepted; each refusal below returns a message instead.
  EXPECT_EQ(RunPanelCommand(kServerPanelName, "set", {{"key", "alpha"}, {"value", "x"}}), "");
  EXPECT_EQ(RunPanelCommand(kServerPanelName, "run", {{"button", "beta"}}), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"First set alpha", "Second run beta"}));
  EXPECT_EQ(RunPanelCommand(kServerPanelName, "set", {{"key", "gamma"}, {"value", "x"}}), "the field gamma is read only");
  EXPECT_EQ(RunPanelCommand(kServerPanelName, "set", {{"key", "nothing"}}), "unknown field nothing");
  EXPECT_EQ(RunPanelCommand(kServerPanelName, "set", {{"key", "loglevel"}, {"value", "7"}}), "the log level is 0, 1 or 2");
  // An unknown panel gives a message from RunPanelCommand but an empty string from PanelJson.
  EXPECT_EQ(RunPanelCommand("no such", "set", {}), "no such panel");
  EXPECT_EQ(PanelJson("no such"), "");
}

}  // namespace
