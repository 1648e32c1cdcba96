// The process-wide wipe-method table: the methods of the override folder's "wipe" files in
// their preferred order, a separator, and the built-in methods after the counted entries.
// It is published whole as an immutable snapshot, so a reader never sees half a table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "profiles/wipe_method.h"

struct WipeTable {
  std::vector<WipeMethod> methods;  // counted entries, then the built-in methods
  size_t count = 0;                 // counted entries, the separator included
};

// Title of the separator between the preferred methods and the others.
inline constexpr const char* kWipeSeparatorTitle = " ";

// The titles put first, in this order, when a file provides them.
const std::vector<std::string>& PreferredWipeTitles();

// The table of `loaded` methods (in the order their files were found): for each preferred
// title the first method with exactly that title, the separator, every other method, then
// the built-in methods. Every entry has its load-time allowed marks.
WipeTable OrderWipeMethods(std::vector<WipeMethod> loaded);

// The table in force (empty until the first LoadCustomPasses).
std::shared_ptr<const WipeTable> GetWipeTable();
// Publishes `table` in place of the one in force.
void PublishWipeTable(WipeTable table);
// Publishes an edited copy of the table in force; edits never overlap, so none is lost.
void EditWipeTable(const std::function<void(WipeTable&)>& edit);

// Titles of the counted entries allowed as erasure (verification) methods, in table order,
// each title once. The separator is never allowed, so it is never offered; nor is an empty
// title (a file without TITLE), which no profile could name.
std::vector<std::string> ErasureMethodList();
std::vector<std::string> VerificationMethodList();

// Whether a method of the table has exactly the title `name` and a secure pass.
bool IsSecureWipeMethod(const std::string& name);
