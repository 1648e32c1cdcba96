// Looking up a field of a panel model's fields in tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/panel_model.h"

// The field whose key is `key`, or null. The pointer lives as long as `fields`.
inline const PanelField* FindField(const std::vector<PanelField>& fields, const std::string& key) {
  for (const PanelField& f : fields) {
    if (f.key == key) return &f;
  }
  return nullptr;
}
