/*
 * Builds the network-boot section of the server panel from one shared NetbootPanel, and applies
 * the page's edits back to it. SectionFields turns the panel's mode, adapters, servers, per-server
 * setting rows and client rows into PanelFields. Command decodes a "run" or "set" request and
 * sends keys of the form "server<n>.<name>" on to SetServerSetting. Choice fields travel as
 * positions in their list, so a setter must rebuild the same list (for images, by building the
 * fields again) to turn a position back into a value. RegisterNetbootSection registers both
 * callbacks and menu command 4012.
 */
#include "console/netboot_section.h"

#include <cstdlib>

#include "console/panels.h"
#include "console/shell.h"
#include "netboot/netboot_panel.h"

namespace {

constexpr const char* kGlobalModeKey = "globalmode";
constexpr const char* kPingKey = "pingreserved";

// A function-local static: field building, commands and the menu action all work on the one panel,
// created on first use.
NetbootPanel& Panel() {
  static NetbootPanel panel;
  return panel;
}

// The label lists and value tables run in parallel: windowsize position 0 "Default Size (16)"
// gives 0 and position 3 gives 8; packet size position 1 "4000 bytes" gives 4. Their lengths must
// stay equal, because ChoiceIndex is bounded by the label list and its result then indexes the
// value table.
const std::vector<std::string> kLogLevels{"Quiet Logs", "Some Information", "Detailed Information"};
const std::vector<std::string> kWindowsizes{"Default Size (16)", "1", "4", "8"};
const int kWindowsizeValues[] = {0, 1, 4, 8};
const std::vector<std::string> kPacketSizes{"Default Size", "4000 bytes", "8000 bytes"};
const int kPacketSizeValues[] = {0, 4, 8};


// The value is the position of `current` as text: choices {"a","b"} with current "b" gives "1";
// current "c" gives choices {"c","a","b"} and "0"; an empty current leaves "-1". Choices are taken
// by value, so the insert never alters the shared lists.
PanelField Choice(const std::string& key, const std::string& label, const std::string& group,
                  std::vector<std::string> choices, const std::string& current) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kChoice, "-1");
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == current) f.value = std::to_string(i);
  }
  if (f.value == "-1" && !current.empty()) {
    // A name the folder no longer holds stays visible as the current choice.
    choices.insert(choices.begin(), current);
    f.value = "0";
  }
  f.choices = std::move(choices);
  return f;
}

// ServerKey(0, "gateway") gives "server0.gateway", the form Command parses back; the index is
// zero-based while group labels show index + 1.
std::string ServerKey(int server, const char* name) { return "server" + std::to_string(server) + "." + name; }

// One server's settings list as a labelled form: each row of the list becomes the field that
// edits it.
void AddSettings(std::vector<PanelField>& fields, const NetbootServerView& s) {
  NetbootPanel& panel = Panel();
  const std::string group = "Server " + std::to_string(s.index + 1) + " settings (" + s.address + ")";
  for (const NetbootSettingRow& row : panel.SettingRows(s.index)) {
    // Rows are matched by their exact label text; a row whose label is in none of these branches
    // gets no field.
    if (row.label == "DHCP Managed Range") {
      PanelField f = MakePanelField(ServerKey(s.index, "managed"), row.label, group, FieldKind::kText, row.value);
      f.enabled = false;
      fields.push_back(std::move(f));
    } else if (row.label == "DHCP Unmanaged Range") {
      const size_t arrow = row.value.find(" -> ");
      const std::string lower = row.value.substr(0, arrow);
      const std::string upper = arrow == std::string::npos ? std::string() : row.value.substr(arrow + 4);
      fields.push_back(MakePanelField(ServerKey(s.index, "lower"), "DHCP Range from", group, FieldKind::kText, lower));
      fields.push_back(MakePanelField(ServerKey(s.index, "upper"), "DHCP Range to", group, FieldKind::kText, upper));
    } else if (row.label == "Gateway") {
      fields.push_back(MakePanelField(ServerKey(s.index, "gateway"), row.label, group, FieldKind::kText, row.value));
    } else if (row.label == "DHCP Log Level") {
      fields.push_back(Choice(ServerKey(s.index, "dhcploglevel"), row.label, group, kLogLevels, row.value));
    } else if (row.label == "TFTP Log Level") {
      fields.push_back(Choice(ServerKey(s.index, "tftploglevel"), row.label, group, kLogLevels, row.value));
    } else if (row.label == "EFI x86 Image") {
      fields.push_back(Choice(ServerKey(s.index, "image0"), row.label, group, panel.ImageChoices(0), row.value));
    } else if (row.label == "EFI x64 Image") {
      fields.push_back(Choice(ServerKey(s.index, "image1"), row.label, group, panel.ImageChoices(1), row.value));
    } else if (row.label == "EFI arm64 Image") {
      fields.push_back(Choice(ServerKey(s.index, "image2"), row.label, group, panel.ImageChoices(2), row.value));
    } else if (row.label == "TFTP Windowsize") {
      fields.push_back(Choice(ServerKey(s.index, "windowsize"), row.label, group, kWindowsizes, row.value));
    } else if (row.label == "TFTP Packet Size (Experimental)") {
      fields.push_back(Choice(ServerKey(s.index, "packetsize"), row.label, group, kPacketSizes, row.value));
    }
  }
}

std::vector<PanelField> SectionFields() {
  NetbootPanel& panel = Panel();
  const std::string group = "Network boot";
  std::vector<PanelField> fields;
  const std::string hint = panel.AutoconfigureHint();
  // The notice field appears only while the panel has a hint to give.
  if (!hint.empty()) fields.push_back(MakePanelField("autoconfigure", "Autoconfigure", group, FieldKind::kNotice, hint));
  std::vector<std::string> modes;
  // The four mode names are listed in order, so the value sent back is the mode number itself,
  // which Command bounds with ChoiceIndex(value, 4).
  for (int m = 0; m < 4; ++m) modes.push_back(NetbootPanel::GlobalModeName(m));
  PanelField mode = MakePanelField(kGlobalModeKey, "DHCP/TFTP", group, FieldKind::kChoice, std::to_string(panel.GlobalMode()));
  mode.choices = std::move(modes);
  fields.push_back(std::move(mode));
  fields.push_back(MakePanelField(kPingKey, "Ping Reserved Systems", group, FieldKind::kButton));

  PanelField adapters = MakePanelField("adapters", "Network Adapter Status", group, FieldKind::kTable);
  adapters.columns = {"Adapter", "Type", "IPv4 Address", "Server"};
  for (const NetbootAdapterView& a : panel.AdapterViews()) adapters.rows.push_back({a.description, a.kind, a.address, a.use});
  fields.push_back(std::move(adapters));

  const std::vector<NetbootServerView> servers = panel.Servers();
  PanelField table = MakePanelField("servers", "DHCP Servers", group, FieldKind::kTable);
  table.columns = {"Server", "Address", "Adapter Status", "DHCP Status", "Running", "Auto Start"};
  for (const NetbootServerView& s : servers) {
    table.rows.push_back({std::to_string(s.index + 1), s.address, s.adapter_status, s.dhcp_status,
                          s.running ? "Yes" : "No", s.autostart ? "Yes" : "No"});
  }
  fields.push_back(std::move(table));
  // Each server's settings group follows the servers table, in server order.
  for (const NetbootServerView& s : servers) AddSettings(fields, s);

  // One clients table holds the rows of every server, in server order.
  PanelField clients = MakePanelField("clients", panel.ClientCaption(), "Clients", FieldKind::kTable);
  clients.columns = {"MAC Address", "IP Address", "Expires At", "Status"};
  for (const NetbootServerView& s : servers) {
    for (const ClientRow& r : panel.ClientTableRows(s.index)) {
      clients.rows.push_back({r.mac_text, r.address_text, r.expiry_text, r.status_text});
    }
  }
  fields.push_back(std::move(clients));
  return fields;
}

// The position chosen in a choice field, or -1.
int ChoiceIndex(const std::string& value, size_t count) {
  // One to three digits only, so atoi cannot overflow and signs are refused: "07" gives 7, while
  // "" or "-1" gives -1, and the result must be below count.
  if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
  int index = std::atoi(value.c_str());
  return index < static_cast<int>(count) ? index : -1;
}

// A server setting's edit; false when refused.
bool SetServerSetting(int server, const std::string& name, const std::string& value) {
  NetbootPanel& panel = Panel();
  std::string lower, upper;
  // The range is set as a pair, so the end not being edited is read back from the current row:
  // setting "lower" keeps the present upper end.
  for (const NetbootSettingRow& row : panel.SettingRows(server)) {
    if (row.label != "DHCP Unmanaged Range") continue;
    const size_t arrow = row.value.find(" -> ");
    lower = row.value.substr(0, arrow);
    if (arrow != std::string::npos) upper = row.value.substr(arrow + 4);
  }
  if (name == "lower") return panel.SetRange(server, value, upper);
  if (name == "upper") return panel.SetRange(server, lower, value);
  if (name == "gateway") return panel.SetGateway(server, value);
  if (name == "dhcploglevel" || name == "tftploglevel") {
    const int level = ChoiceIndex(value, kLogLevels.size());
    if (level < 0) return false;
    return name == "dhcploglevel" ? panel.SetDhcpLogLevel(server, level) : panel.SetTftpLogLevel(server, level);
  }
  // Only "image0" to "image2" get here; name[5] - '0' gives the architecture index that
  // ImageChoices was called with for that field.
  if (name.size() == 6 && name.rfind("image", 0) == 0 && name[5] >= '0' && name[5] <= '2') {
    // The position is in the list the page was given: the same folder listing, with the
    // current name in front when the folder lacks it.
    for (const PanelField& f : SectionFields()) {
      // If no field carries this key, for example because the server has no such row, the edit is
      // refused.
      if (f.key != ServerKey(server, name.c_str())) continue;
      const int i = ChoiceIndex(value, f.choices.size());
      return i >= 0 && panel.SetImage(server, name[5] - '0', f.choices[static_cast<size_t>(i)]);
    }
    return false;
  }
  if (name == "windowsize") {
    const int i = ChoiceIndex(value, kWindowsizes.size());
    // i is below kWindowsizes.size(), the length of kWindowsizeValues too, so the lookup stays in
    // the table.
    return i >= 0 && panel.SetWindowsize(kWindowsizeValues[i]);
  }
  if (name == "packetsize") {
    const int i = ChoiceIndex(value, kPacketSizes.size());
    return i >= 0 && panel.SetJumbo(kPacketSizeValues[i]);
  }
  return false;
}

std::string Command(const std::string& command, const PanelArgs& args) {
  NetbootPanel& panel = Panel();
  if (command == "run") {
    // An empty return means success here and throughout Command; any other text is the message
    // shown to the operator.
    if (PanelArg(args, "button") != kPingKey) return "unknown button " + PanelArg(args, "button");
    panel.PingReservedSystemsAsk();
    return "";
  }
  if (command != "set") return "unknown command " + command;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == kGlobalModeKey) {
    const int mode = ChoiceIndex(value, 4);
    if (mode < 0) return "DHCP/TFTP mode 0 to 3";
    panel.SetGlobalMode(mode);
    return "";
  }
  const size_t dot = key.find('.');
  if (key.rfind("server", 0) != 0 || dot == std::string::npos) return "unknown field " + key;
  // "server12.gateway" gives number "12" and server 12; ChoiceIndex(number, 64) keeps servers to 0
  // through 63.
  const std::string number = key.substr(6, dot - 6);
  const int server = ChoiceIndex(number, 64);
  if (server < 0) return "unknown field " + key;
  return SetServerSetting(server, key.substr(dot + 1), value) ? "" : "The value was refused.";
}

}  // namespace

void RegisterNetbootSection() {
  RegisterServerPanelSection("Network boot", {SectionFields, Command});
  GetShell().Register(4012, [] { Panel().NetworkPortsReport(); });
}
