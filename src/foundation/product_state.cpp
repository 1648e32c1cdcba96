/*
 * Hands out the one shared ProductState, constructed on first call.
 */
#include "foundation/product_state.h"

ProductState& Product() {
  static ProductState state;
  return state;
}
