/*
 * Owns the single shared Parts and inserts services into its stop list.
 */
#include "foundation/parts.h"

#include <algorithm>

Parts& GetParts() {
  static Parts parts;
  return parts;
}

void AddService(Parts& parts, Service& service, Service* before) {
  std::vector<Service*>& list = parts.services;
  if (std::find(list.begin(), list.end(), &service) != list.end()) return;
  // An unlisted or null before yields end, so the service is appended last.
  list.insert(std::find(list.begin(), list.end(), before), &service);
}
