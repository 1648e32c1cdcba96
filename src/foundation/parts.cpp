#include "foundation/parts.h"

Parts& GetParts() {
  static Parts parts;
  return parts;
}
