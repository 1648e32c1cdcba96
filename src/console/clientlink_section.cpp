#include "console/clientlink_section.h"

#include "clientlink/sessions.h"
#include "clientlink/socket_table.h"
#include "clientlink/status_line.h"
#include "console/json_writer.h"
#include "console/panels.h"
#include "foundation/product_state.h"

namespace {

std::string SectionJson() {
  JsonWriter json;
  json.BeginObject()
      .Key("Enable Benchlink Server Thread").Bool(true)
      .Key("sessions accepting").Bool(Product().sockets_enabled.load())
      .Key("ports").String(std::to_string(GetLinkEndpoint().first_port) + "-" +
                           std::to_string(GetLinkEndpoint().first_port + kSessionCount - 1))
      .Key("session status").String(SessionStatus())
      .EndObject();
  return json.Text();
}

}  // namespace

void RegisterClientLinkSection() { RegisterServerPanelSection("Client link", SectionJson); }
