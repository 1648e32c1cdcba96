// What the store's other files share: the listeners' call and the in-memory privileges of
// a group's members.
#pragma once

#include <cstdint>
#include <string>

// Calls every listener added with AddOperatorsListener (the caller holds no lock).
void NotifyOperatorsListeners();
// Gives every operator of `group` (other than Administrator) the group's bits in memory.
void ApplyGroupPrivileges(const std::string& group, uint16_t privileges);
