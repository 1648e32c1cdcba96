/*
 * Holds the privilege table and three lookups over it. Each lookup walks the rows in table order
 * and compares names with exact case.
 */
#include "operators/privileges.h"

const std::vector<PrivilegeRow>& PrivilegeTable() {
  // Commands: the button bar's up and down buttons and the View menu command of the panel.
  static const std::vector<PrivilegeRow> table{
      {"DHCP Configuration", 0x002, {}, "", "server|dhcp"},
      {"PXE Configuration", 0x004, {10122, 10128, 10015}, "PXE Configuration", ""},
      {"Remote Control", 0x008, {}, "", "server|remote"},
      {"Panorel System Monitor", 0x010, {}, "", "server|monitor"},
      {"Burnin Test Configuration", 0x020, {}, "", ""},
      {"Imaging Configuration", 0x040, {10124, 10130, 10052}, "Imaging Configuration", ""},
      {"Device Driver Management", 0x080, {10125, 10131, 10014}, "Device Driver Configuration", ""},
      {"Database Configuration", 0x100, {10126, 10132, 10051}, "Database Configuration", ""},
      {"Report Template Management", 0x200, {}, "", "Reporting Configuration|show_templates"},
      {"Label Template Management", 0x400, {}, "", "Reporting Configuration|show_labels"},
      {"QR Template Management", 0x800, {}, "", "Reporting Configuration|show_qr"},
  };
  return table;
}

const PrivilegeRow* FindPrivilege(const std::string& name) {
  for (const PrivilegeRow& row : PrivilegeTable()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::vector<std::string> PrivilegeNames(uint16_t bits) {
  std::vector<std::string> names;
  for (const PrivilegeRow& row : PrivilegeTable()) {
    // Bits without a row, such as 0x001 or 0x1000 and above, produce no name; 0x006 gives "DHCP
    // Configuration" and "PXE Configuration".
    if (bits & row.bit) names.emplace_back(row.name);
  }
  return names;
}

bool PrivilegeBits(const std::vector<std::string>& names, uint16_t& bits) {
  uint16_t result = 0;
  for (const std::string& name : names) {
    const PrivilegeRow* row = FindPrivilege(name);
    if (!row) return false;
    // A name given twice sets its bit once; the result goes to `bits` only after every name is
    // found.
    result |= row->bit;
  }
  bits = result;
  return true;
}
