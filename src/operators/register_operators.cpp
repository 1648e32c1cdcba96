#include "foundation/parts.h"
#include "operators/operators.h"

void RegisterOperators(Parts&) {}
