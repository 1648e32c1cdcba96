// The attribute names of a JSON web-API profile: "<profile>_Attributes.txt" in the
// "Database" folder, a [SYSTEM] and a [DEVICE] list.
#pragma once

#include <string>
#include <vector>

#include "database/db_profile.h"

constexpr size_t kMaxAttributes = 63;
constexpr const char* kTooManyAttributesCaption = "Too many attributes";
constexpr const char* kTooManyAttributesText = "Maximum number or Attributes exceeded!";

struct JsonAttributes {
  std::vector<std::string> system;  // at most kMaxAttributes each
  std::vector<std::string> device;
};

// "Database\<profile name>_Attributes.txt" (the name cleaned as a file-name part).
std::string AttributeFilePath(const std::string& profile_name);

std::string FormatAttributeFile(const JsonAttributes& attributes);
JsonAttributes ParseAttributeFile(const std::string& text);

// Takes the system names from the sheet when SheetColumnNames finds them (1), else reads
// the attribute file (1 when read, 0 when there is none; `attributes` then unchanged).
int LoadAttributeFile(const DatabaseProfile& profile, const std::string& profile_name, JsonAttributes& attributes);
// Writes the file atomically, CR LF. False when not written.
bool SaveAttributeFile(const std::string& profile_name, const JsonAttributes& attributes);

// Appends a name unless the list is full (the panel then shows the "Too many attributes"
// box). False when full.
bool AddAttribute(std::vector<std::string>& list, const std::string& name);
