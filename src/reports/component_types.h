// The component type table: code, short name for labels and lists, element name in the
// system XML the server writes.
#pragma once

#include <string>

struct ComponentType {
  int code;
  const char* short_name;
  const char* element_name;
};

constexpr int kUnknownComponentType = 255;

// All 39 rows, in the table's order.
const ComponentType* ComponentTypes(int* count);
// The row of `code`, or null.
const ComponentType* FindComponentType(int code);
// The code whose element name is `element_name` exactly; 255 when none.
int ComponentCodeByElementName(const std::string& element_name);
// The code a component element's tag (without brackets, "Video_Adapter") gives; 0 when the
// tag names no component.
int ComponentCodeByTag(const std::string& tag);
