// The one privilege table: the names the account window and the group files use, the bit
// each has in the account file, and the console controls each one enables (the restricted
// controls). The console, the account file and the group files all read it from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PrivilegeRow {
  const char* name;        // "PXE Configuration", ...
  uint16_t bit;            // its bit in the account file's privilege value
  std::vector<int> commands;  // button-bar button and View menu command it enables
  const char* panel;       // the console panel it opens ("" for none)
  const char* panel_button;  // a button of another panel it enables: "<panel>|<button key>", "" none
};

// The rows in the order the account window lists them.
const std::vector<PrivilegeRow>& PrivilegeTable();

// The row of `name` (exact case), or null.
const PrivilegeRow* FindPrivilege(const std::string& name);
// The names of the bits set in `bits`, in table order.
std::vector<std::string> PrivilegeNames(uint16_t bits);
// The bits of `names`; false (and `bits` untouched) when a name is not in the table.
bool PrivilegeBits(const std::vector<std::string>& names, uint16_t& bits);

// A record whose privilege bytes read exactly this has no privileges.
constexpr uint16_t kNoPrivilegesValue = 0x00FF;
// The View menu command "Reporting": restricted, with no privilege of its own (any logged-in
// operator has it).
constexpr int kReportingViewCommand = 10137;
