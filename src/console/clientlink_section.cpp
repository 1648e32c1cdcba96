/*
 * Builds the read-only "Client link" section of the server panel and registers it with no command
 * handler. SectionFields runs again each time the fields are requested, so the port range, the
 * accepting flag and the session status show the state at that moment. Every field is disabled
 * except the monitor button.
 */
#include "console/clientlink_section.h"

#include "clientlink/sessions.h"
#include "clientlink/socket_table.h"
#include "clientlink/status_line.h"
#include "console/panels.h"
#include "foundation/product_state.h"

namespace {

PanelField Shown(const std::string& key, const std::string& label, FieldKind kind, const std::string& value) {
  PanelField f;
  f.key = key;
  f.label = label;
  f.group = "Client link";
  f.kind = kind;
  f.value = value;
  // Shown fields only display a value, so they start disabled; MonitorButton turns this back on.
  f.enabled = false;
  return f;
}

PanelField MonitorButton() {
  PanelField f = Shown("monitor", "Launches Panorel IP Monitoring Tool", FieldKind::kButton, "/monitor");
  f.enabled = true;
  return f;
}

std::vector<PanelField> SectionFields() {
  // The range runs from the first port through kSessionCount ports, so the last port is first +
  // kSessionCount - 1.
  const int first = GetLinkEndpoint().first_port;
  return {
      Shown("benchlink", "Enable Benchlink Server Thread", FieldKind::kCheck, "1"),
      Shown("accepting", "Sessions accepting clients", FieldKind::kCheck, Product().sockets_enabled.load() ? "1" : "0"),
      Shown("ports", "Ports", FieldKind::kText, std::to_string(first) + "-" + std::to_string(first + kSessionCount - 1)),
      Shown("sessions", "Session status", FieldKind::kText, SessionStatus()),
      MonitorButton(),
  };
}

}  // namespace

void RegisterClientLinkSection() { RegisterServerPanelSection("Client link", {SectionFields, nullptr}); }
