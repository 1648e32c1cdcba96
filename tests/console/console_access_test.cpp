/*
 * Checks who may do what in the web console. Session kinds are mapped to a ConsoleAccess by
 * AccessOf, and that access is then checked against command ids, panels, panel commands, grey maps
 * and panel and state JSON. Fill adds operator sessions to the account store because AccessOf
 * reads an operator's privileges from there, not from the session. The fixture loads the operators
 * and resets the reporting panel around each test, so the shown view starts as show_templates. The
 * plain TEST cases build ConsoleAccess values directly and need no stored accounts.
 */
#include "console/console_access.h"

#include <gtest/gtest.h>

#include "console/json_writer.h"
#include "console/reporting_panel.h"
#include "console/web_console.h"
#include "operators/operators.h"
#include "operators/privileges.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

namespace {

// Single privilege bits that the tests combine with |. kPxe | kDatabase is 0x104.
constexpr uint16_t kPxe = 0x004;
constexpr uint16_t kMonitor = 0x010;
constexpr uint16_t kDatabase = 0x100;
constexpr uint16_t kLabels = 0x400;

// Full control with no privilege bits: what AccessOf gives an anonymous session.
ConsoleAccess All() { return {true, 0, false, false}; }
// Only the given bits. The Reporting view is allowed for it in CommandsByAccess.
ConsoleAccess Operator(uint16_t bits) { return {false, bits, true, false}; }
// Administrator while login is required: the account management and nothing else.
ConsoleAccess LockedAdministrator() { return {false, 0, false, true}; }

// An operator's session takes its privileges from the account store: the operator is added.
void Fill(ConsoleSession& s, SessionKind kind, const std::string& name, uint16_t privileges) {
  if (kind == SessionKind::kOperator) {
    // A fatal assertion here returns only from Fill. The calling test carries on with the session
    // half filled.
    ASSERT_EQ(AddOperator(name, "pw", "", privileges).error, OperatorError::kOk) << name;
  }
  s.kind = kind;
  s.operator_name = name;
  s.privileges = privileges;
  s.address = "127.0.0.1";
  s.login_ms = SteadyNowMs();
}

class ConsoleAccessTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Each test starts from the accounts in its own temp folder. The reporting panel's shown view
    // is reset to show_templates, as asserted at the start of ReportingViewsAndEditorsByAccess.
    LoadOperators();
    ResetReportingPanel();
  }
  void TearDown() override {
    ResetReportingPanel();
    TempFolderTest::TearDown();
  }
  static void ShowView(const std::string& button) {
    // A run command that succeeds answers with an empty string.
    ASSERT_EQ(RunReportingPanelCommand("run", {{"button", button}}), "");
  }
};

TEST_F(ConsoleAccessTest, SessionKindsGiveTheirAccess) {
  ConsoleSession anonymous, op, admin;
  Fill(anonymous, SessionKind::kAnonymous, "", 0);
  Fill(op, SessionKind::kOperator, "bench1", kPxe | kDatabase);
  Fill(admin, SessionKind::kAdministrator, kAdministrator, 0);

  ConsoleAccess a = AccessOf(anonymous);
  EXPECT_TRUE(a.all_controls);
  EXPECT_FALSE(a.operators_panel);
  a = AccessOf(op);
  EXPECT_FALSE(a.all_controls);
  EXPECT_EQ(a.privileges, kPxe | kDatabase);
  EXPECT_TRUE(a.reporting);
  EXPECT_FALSE(a.operators_panel);
  a = AccessOf(admin);
  EXPECT_TRUE(a.all_controls);
  EXPECT_TRUE(a.operators_panel);

  // After this setting the Administrator's access matches LockedAdministrator. Only the operators
  // panel is left, and command 10122 is refused.
  ASSERT_EQ(SetOperatorSettings({true, 0, 0}).error, OperatorError::kOk);
  a = AccessOf(admin);
  EXPECT_FALSE(a.all_controls);
  EXPECT_FALSE(a.reporting);
  EXPECT_TRUE(a.operators_panel);
  EXPECT_FALSE(CommandAllowed(a, 10122));
}

TEST_F(ConsoleAccessTest, ALiveSessionTakesItsOperatorsPrivilegesAsTheyAreNow) {
  ConsoleSession op;
  Fill(op, SessionKind::kOperator, "bench1", kPxe);
  EXPECT_EQ(AccessOf(op).privileges, kPxe);
  // The live session is not refilled, yet its access changes, because AccessOf reads the stored
  // account each time.
  ASSERT_EQ(SetOperatorPrivileges("bench1", "", kDatabase).error, OperatorError::kOk);
  EXPECT_EQ(AccessOf(op).privileges, kDatabase);
  // A group's file decides for its operators, also when it is saved anew.
  ASSERT_TRUE(SavePrivilegeGroup("Floor", kMonitor));
  ASSERT_EQ(SetOperatorPrivileges("bench1", "Floor", 0).error, OperatorError::kOk);
  EXPECT_EQ(AccessOf(op).privileges, kMonitor);
  ASSERT_TRUE(SavePrivilegeGroup("Floor", kMonitor | kLabels));
  EXPECT_EQ(AccessOf(op).privileges, kMonitor | kLabels);
  EXPECT_FALSE(CommandAllowed(AccessOf(op), 10122));
  // A session of an operator that is not (or no longer) in the accounts has none.
  ConsoleSession stranger;
  stranger.kind = SessionKind::kOperator;
  stranger.operator_name = "stranger";
  stranger.privileges = kPxe;
  // The privileges written into the session count for nothing without a stored account.
  EXPECT_EQ(AccessOf(stranger).privileges, 0);
}

TEST(ConsoleAccess, CommandsByAccess) {
  struct Case {
    const char* what;
    ConsoleAccess access;
    int command;
    bool allowed;
  };
  // A command the cases call unrestricted: even the locked Administrator may use it.
  const int kErpSettings = 10466;
  const Case cases[] = {
      {"anonymous, PXE button", All(), 10122, true},
      {"anonymous, Reporting", All(), kReportingViewCommand, true},
      {"PXE operator, PXE up", Operator(kPxe), 10122, true},
      {"PXE operator, PXE down", Operator(kPxe), 10128, true},
      {"PXE operator, PXE view", Operator(kPxe), 10015, true},
      {"PXE operator, imaging up", Operator(kPxe), 10124, false},
      {"PXE operator, drivers view", Operator(kPxe), 10014, false},
      {"PXE operator, database down", Operator(kPxe), 10132, false},
      {"PXE operator, Reporting", Operator(kPxe), kReportingViewCommand, true},
      {"PXE operator, unrestricted", Operator(kPxe), kErpSettings, true},
      {"no privileges, database view", Operator(0), 10051, false},
      {"database operator, database view", Operator(kDatabase), 10051, true},
      {"locked Administrator, PXE view", LockedAdministrator(), 10015, false},
      {"locked Administrator, Reporting", LockedAdministrator(), kReportingViewCommand, false},
      {"locked Administrator, unrestricted", LockedAdministrator(), kErpSettings, true},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandAllowed(c.access, c.command), c.allowed) << c.what;
}

TEST(ConsoleAccess, GreysAreTheRestrictedCommandsLacking) {
  // Full control greys nothing.
  EXPECT_TRUE(RestrictedGreys(All()).empty());
  std::map<int, bool> greys = RestrictedGreys(Operator(kPxe));
  for (const PrivilegeRow& row : PrivilegeTable()) {
    // Each command in the privilege table is grey unless its row belongs to the PXE bit.
    for (int id : row.commands) EXPECT_EQ(greys.count(id), row.bit == kPxe ? 0u : 1u) << id;
  }
  EXPECT_EQ(greys.count(kReportingViewCommand), 0u);
  // The map holds only true values.
  for (const auto& [id, grey] : greys) EXPECT_TRUE(grey) << id;
  greys = RestrictedGreys(LockedAdministrator());
  // operator[] inserts false for a missing id, so a missing entry fails here as well.
  EXPECT_TRUE(greys[kReportingViewCommand]);
  EXPECT_TRUE(greys[10015]);
}

TEST(ConsoleAccess, PanelsAndTheirWindowsByAccess) {
  struct Case {
    const char* panel;
    bool pxe_operator;
    bool database_operator;
    bool locked_administrator;
  };
  // Columns say whether a PXE operator, a database operator and a locked Administrator may open
  // the panel. All() may open every one.
  const Case cases[] = {
      {"PXE Configuration", true, false, false},
      {"Secure Filter", true, false, false},
      {"Drive Grading Configuration", true, false, false},
      {"System Condition File", true, false, false},
      {"User Field Templates", true, false, false},
      {"Database Configuration", false, true, false},
      {"Data Miner", false, true, false},
      {"Database Scripting", false, true, false},
      {"Imaging Configuration", false, false, false},
      {"Device Driver Configuration", false, false, false},
      {"monitor", false, false, false},
      {"Reporting Configuration", true, true, false},
      {"server", true, true, true},
      {"listview", true, true, true},
      {"ERP Settings Window", true, true, true},
      {"Chromebook Configuration", true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(PanelAllowed(All(), c.panel)) << c.panel;
    EXPECT_EQ(PanelAllowed(Operator(kPxe), c.panel), c.pxe_operator) << c.panel;
    EXPECT_EQ(PanelAllowed(Operator(kDatabase), c.panel), c.database_operator) << c.panel;
    EXPECT_EQ(PanelAllowed(LockedAdministrator(), c.panel), c.locked_administrator) << c.panel;
  }
  // The monitor panel is closed to both operators above but open to one holding kMonitor.
  EXPECT_TRUE(PanelAllowed(Operator(kMonitor), "monitor"));
}

TEST(ConsoleAccess, PanelCommandsPressingRestrictedButtons) {
  struct Case {
    const char* what;
    ConsoleAccess access;
    const char* panel;
    const char* command;
    PanelArgs args;
    bool allowed;
  };
  // On the server panel only the monitor button is held back for kMonitor. Settings and other
  // buttons stay open to any operator.
  const Case cases[] = {
      {"monitor button, anonymous", All(), "server", "run", {{"button", "monitor"}}, true},
      {"monitor button, monitor operator", Operator(kMonitor), "server", "run", {{"button", "monitor"}}, true},
      {"monitor button, PXE operator", Operator(kPxe), "server", "run", {{"button", "monitor"}}, false},
      {"log level, PXE operator", Operator(kPxe), "server", "set", {{"key", "loglevel"}, {"value", "1"}}, true},
      {"another server button", Operator(0), "server", "run", {{"button", "dhcp_start"}}, true},
      {"PXE panel, PXE operator", Operator(kPxe), "PXE Configuration", "set", {{"key", "x"}}, true},
      {"PXE panel, database operator", Operator(kDatabase), "PXE Configuration", "run", {{"button", "x"}}, false},
      {"PXE window, database operator", Operator(kDatabase), "Secure Filter", "set", {{"key", "x"}}, false},
      {"data miner, database operator", Operator(kDatabase), "Data Miner", "run", {{"button", "x"}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelCommandAllowed(c.access, c.panel, c.command, c.args), c.allowed) << c.what;
}

// A labels-only operator: the template editor is shown first (a view it lacks), then the
// label editor (its own).
TEST_F(ConsoleAccessTest, ReportingViewsAndEditorsByAccess) {
  const ConsoleAccess labels = Operator(kLabels);
  auto allowed = [&](const char* command, const PanelArgs& args) {
    return PanelCommandAllowed(labels, kReportingPanelName, command, args);
  };
  ASSERT_EQ(ReportingShownView(), "show_templates");
  EXPECT_FALSE(allowed("run", {{"button", "show_templates"}}));
  EXPECT_FALSE(allowed("run", {{"button", "show_qr"}}));
  EXPECT_TRUE(allowed("run", {{"button", "show_labels"}}));
  EXPECT_TRUE(allowed("run", {{"button", "show_reports"}}));
  EXPECT_FALSE(allowed("set", {{"key", "template_type"}, {"value", "1"}}));
  EXPECT_FALSE(allowed("set", {{"key", "page_printer"}, {"value", "x"}}));
  EXPECT_FALSE(allowed("run", {{"button", "printers_refresh"}}));
  // Opening a label is refused while the template view is shown, and allowed after show_labels at
  // 657.
  EXPECT_FALSE(allowed("label_open", {{"file", "a.lbl"}}));
  EXPECT_TRUE(PanelCommandAllowed(All(), kReportingPanelName, "template_open", {{"file", "a.tpl"}}));

  ShowView("show_labels");
  EXPECT_TRUE(allowed("label_open", {{"file", "a.lbl"}}));
  EXPECT_TRUE(allowed("run", {{"button", "label_save_as"}, {"argument", "b"}}));
  EXPECT_TRUE(allowed("set", {{"key", "label_printer"}, {"value", "x"}}));
  EXPECT_TRUE(allowed("run", {{"button", "printers_refresh"}}));
  // The other editors take commands whatever is shown: theirs stay refused.
  EXPECT_FALSE(allowed("template_open", {{"file", "a.tpl"}}));
  EXPECT_FALSE(allowed("template_set", {{"type", "1"}}));
  EXPECT_FALSE(allowed("run", {{"button", "qr_add"}}));
  EXPECT_FALSE(allowed("set", {{"key", "template_file"}, {"value", "a.tpl"}}));
  EXPECT_FALSE(allowed("set", {{"key", "qr_type"}, {"value", "1"}}));
  EXPECT_FALSE(allowed("run", {{"button", "show_templates"}}));

  EXPECT_FALSE(PanelCommandAllowed(LockedAdministrator(), kReportingPanelName, "run", {{"button", "show_reports"}}));
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search restarts one past each hit, so overlapping hits count. "aa" in "aaaa" gives 3.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool CommandEnabled(const std::string& json, const std::string& name, const std::string& label) {
  const std::string on = "{\"name\":\"" + name + "\",\"label\":\"" + label + "\",\"enabled\":true}";
  const std::string off = "{\"name\":\"" + name + "\",\"label\":\"" + label + "\",\"enabled\":false}";
  // Exactly one of the enabled and disabled forms must appear. The EXPECT compares the two
  // "absent" results.
  EXPECT_NE(json.find(on) == std::string::npos, json.find(off) == std::string::npos) << name << " in " << json;
  return json.find(on) != std::string::npos;
}

TEST_F(ConsoleAccessTest, ServerPanelGreysTheMonitorButton) {
  PanelModel section;
  section.fields = [] {
    PanelField monitor = MakePanelField("monitor", "Monitor", "Client link", FieldKind::kButton, "/monitor");
    PanelField other = MakePanelField("remote_other", "Other", "Client link", FieldKind::kButton, "");
    return std::vector<PanelField>{monitor, other};
  };
  // Adds a section holding the monitor button and one other button to the server panel, so their
  // JSON entries can be checked per access.
  RegisterServerPanelSection("access test", section);
  EXPECT_TRUE(CommandEnabled(PanelJsonFor(All(), "server"), "monitor", "Monitor"));
  EXPECT_TRUE(CommandEnabled(PanelJsonFor(Operator(kMonitor), "server"), "monitor", "Monitor"));
  const std::string pxe = PanelJsonFor(Operator(kPxe), "server");
  EXPECT_FALSE(CommandEnabled(pxe, "monitor", "Monitor"));
  EXPECT_TRUE(CommandEnabled(pxe, "remote_other", "Other"));
  // An unknown panel gives an empty string.
  EXPECT_EQ(PanelJsonFor(All(), "no such panel"), "");
}

TEST_F(ConsoleAccessTest, ReportingPanelGreysLayoutsAndALackingView) {
  RegisterReportingPanel();
  const std::string all = PanelJsonFor(All(), kReportingPanelName);
  // Full control leaves the panel's JSON exactly as the unfiltered PanelJson gives it.
  EXPECT_EQ(all, PanelJson(kReportingPanelName));

  // The template view is shown: a labels-only operator has the label and report views only.
  const std::string labels = PanelJsonFor(Operator(kLabels), kReportingPanelName);
  EXPECT_FALSE(CommandEnabled(labels, "show_templates", "Report Template Layout"));
  EXPECT_TRUE(CommandEnabled(labels, "show_labels", "Label Template Layout"));
  EXPECT_FALSE(CommandEnabled(labels, "show_qr", "QR Code Template Layout"));
  EXPECT_TRUE(CommandEnabled(labels, "show_reports", "View previously generated Reports"));
  EXPECT_FALSE(CommandEnabled(labels, "printers_refresh", "Refresh Printers"));
  // Nothing else: each of the two buttons is enabled once among the fields, once among
  // the commands.
  EXPECT_EQ(Count(labels, "\"enabled\":true"), 4u) << labels;

  ShowView("show_labels");
  const std::string own = PanelJsonFor(Operator(kLabels), kReportingPanelName);
  EXPECT_TRUE(CommandEnabled(own, "printers_refresh", "Refresh Printers"));
  EXPECT_FALSE(CommandEnabled(own, "show_templates", "Report Template Layout"));
}

TEST_F(ConsoleAccessTest, StateJsonForAddsGreysAndTheSession) {
  WebConsole console;
  console.SetMenuGrey(10466, true);
  ConsoleSession anonymous, op, admin;
  Fill(anonymous, SessionKind::kAnonymous, "", 0);
  Fill(op, SessionKind::kOperator, "bench1", kPxe);
  op.group = "Floor";
  Fill(admin, SessionKind::kAdministrator, kAdministrator, 0);

  uint64_t version = 0;
  std::string json = StateJsonFor(console, anonymous, &version);
  uint64_t plain = 0;
  console.StateJson(&plain);
  // The version written out matches what the console's own StateJson reports.
  EXPECT_EQ(version, plain);
  // The console's own grey for 10466 is carried into the access-specific greys.
  EXPECT_NE(json.find("\"greys\":{\"10466\":true}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"session\":{\"kind\":\"anonymous\",\"operator\":\"\",\"group\":\"\",\"privileges\":["
                      "\"DHCP Configuration\",\"PXE Configuration\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"operatorStatus\":\"No Operator\",\"operatorsPanel\":false}"), std::string::npos) << json;

  json = StateJsonFor(console, op, &version);
  // A PXE operator keeps the PXE view (10015) but has the drivers view (10014) greyed, next to the
  // console's own grey.
  EXPECT_EQ(json.find("\"10015\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"10014\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"10466\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"session\":{\"kind\":\"operator\",\"operator\":\"bench1\",\"group\":\"Floor\","
                      "\"privileges\":[\"PXE Configuration\"],\"operatorStatus\":" +
                      JsonQuote(OperatorStatusLine("bench1", GetOperatorSettings(), 0, 0)) +
                      ",\"operatorsPanel\":false}"),
            std::string::npos)
      << json;

  ASSERT_EQ(SetOperatorSettings({true, 0, 0}).error, OperatorError::kOk);
  json = StateJsonFor(console, admin, &version);
  EXPECT_NE(json.find("\"kind\":\"administrator\",\"operator\":\"Administrator\",\"group\":\"\",\"privileges\":[]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"operatorsPanel\":true}"), std::string::npos) << json;
  // The locked Administrator also gets 10137 greyed.
  EXPECT_NE(json.find("\"10137\":true"), std::string::npos) << json;
}

}  // namespace
