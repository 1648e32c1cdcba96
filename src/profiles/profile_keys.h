// The catalogue of client profile keys: one row per key, in the order the profile file is
// written (section by section). The writer, the loader, the defaults and the PXE
// Configuration panel all walk this one table, so the file layout the clients depend on is
// stated once. Order matters: a key is found by its first occurrence in its section.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "foundation/panel_model.h"
#include "profiles/product_settings.h"

enum class KeyType {
  kInt,          // "%d"
  kUInt64,       // "%llu"
  kDouble,       // "%f"
  kString,       // quoted
  kSpeedAction,  // MIN_SPEED_ACTION: quoted "<action> < <speed %lf>"
  kReportList,   // AUTOGENERATE_REPORT_0.. : one quoted format name per automatic report
};

struct KeyChoice {
  std::string label;
  int code;
};

// Row flags.
enum : unsigned {
  kTrailingBlank = 1u << 0,   // the written line ends with a blank before the line break
  kReadOnly = 1u << 1,        // read for older files, never written
  kWriteOnly = 1u << 2,       // written for the clients, never read back
  kFixedOne = 1u << 3,        // always written as 1
  kBlankLineAfter = 1u << 4,  // an empty line follows the written line
  kTestSwitch = 1u << 5,      // a system test switch (cleared before every read)
};

using KeyMember = std::variant<std::monostate, int ProductSettings::*, uint64_t ProductSettings::*,
                               double ProductSettings::*, std::string ProductSettings::*>;

struct ProfileKey {
  std::string section;  // "[INTERFACE]"
  std::string key;      // "ERASE_ON_STARTUP"
  KeyType type = KeyType::kInt;
  KeyMember member;
  int column = 28;  // characters before the "=" (key plus blanks)
  unsigned flags = 0;
  size_t capacity = kPathCapacity;  // strings
  std::string lookup;               // the reader's search text when it differs from `key`
  const char* reset = nullptr;      // value of ResetProductDefaults, in text form
  const char* preset = nullptr;     // value set just before every read, in text form
  // Panel option: how the panel offers the key (kNone: not offered; kChoice stores the
  // entry's code; kNumber may be scaled; kText is cut to the capacity; kMulti holds the
  // automatic report formats).
  std::string label;
  FieldKind kind = FieldKind::kNone;
  std::vector<KeyChoice> choices;
  double scale = 1;  // stored value = shown value * scale (kNumber)

  const std::string& Lookup() const { return lookup.empty() ? key : lookup; }
  bool Written() const { return (flags & kReadOnly) == 0; }
  bool Read() const { return (flags & kWriteOnly) == 0; }
};

// Every key, in written order; read-only keys stand where the reader takes them.
const std::vector<ProfileKey>& ProfileKeys();

// The written row of `key` (or its read-only row when it is never written), or null.
const ProfileKey* FindProfileKey(const std::string& key);

// Sections in the order the file is written.
const std::vector<std::string>& ProfileWriteSections();
// Sections in the order the loader reads them.
const std::vector<std::string>& ProfileReadSections();

// The value of a row in its written text form (numbers as the file writes them, strings
// unquoted). Empty for a row without a member.
std::string KeyValueText(const ProductSettings& settings, const ProfileKey& row);
// Stores `text` in a row's member: numbers are scanned (false when they do not scan),
// strings are cut to the row's capacity.
bool SetKeyValueText(ProductSettings& settings, const ProfileKey& row, const std::string& text);

// The automatic report formats the panel offers, in list order.
const std::vector<std::string>& AutoReportFormats();
