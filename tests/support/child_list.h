// The child processes of a test program, for tests that check the programs they started
// were reaped.
#pragma once

#include <string>

// Child processes of this test program, zombies included: "<pid> <state>" each.
std::string ChildList();
