/*
 * Writes the reset text of each profile key that has one into the record.
 */
#include "profiles/product_settings.h"

#include "profiles/profile_keys.h"

void ResetProductDefaults(ProductSettings& settings) {
  for (const ProfileKey& row : ProfileKeys()) {
    if (row.reset != nullptr) SetKeyValueText(settings, row, row.reset);
  }
}
