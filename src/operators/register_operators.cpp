/*
 * Connects the operator store to start-up: the loader and the current-operator lookup used for the
 * clients' profiles.
 */
#include "foundation/parts.h"
#include "operators/operators.h"
#include "profiles/profile_hooks.h"

void RegisterOperators(Parts& parts) {
  parts.load_operators = LoadOperators;
  GetProfileHooks().operator_name = CurrentOperator;
}
