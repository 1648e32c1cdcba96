// The six built-in wipe methods that follow the counted entries of the method table; they
// are reached by number only and never offered in the method lists.
#pragma once

#include <vector>

#include "profiles/wipe_method.h"

// The built-in methods in table order, with their pass and method marks set.
std::vector<WipeMethod> BuiltInWipeMethods();
