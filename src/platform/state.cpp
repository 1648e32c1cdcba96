/*
 * One ProcessState per process, built on first call by a function-local static.
 */
#include "platform/state.h"

ProcessState& State() {
  static ProcessState state;
  return state;
}
