#include <cstdio>

#include "reports/label_draw.h"

int RunRenderLabel(int, char**) {
  std::fprintf(stderr, "usage: hbserver render-label TEMPLATE LOG OUT [--dpi N]\n");
  return 2;
}
