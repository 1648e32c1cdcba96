// The rule files that restrict which wipe methods may be chosen for erasure and which for
// verification. Their names come from the active profile (RULES_FILTER_FILE,
// RULES_VERIFY_FILE); they live in the "Rules" folder of the override folder, or of the
// server folder when there is none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profiles/wipe_table.h"

// The most titles a rule list is read for; a larger count is held to it.
constexpr int kMaxRuleTitles = 256;

// A rule list of allowed titles. `present` when its count is above 0.
struct MethodRuleList {
  bool present = false;
  std::vector<std::string> titles;
};

// The text of a rule file, or nothing (logged) when it cannot be read, is no regular file (a
// FIFO is never waited on) or holds more than 256 KiB.
std::optional<std::string> LoadRulesFile(const std::string& path);

// "[ATA_HDD]" ATA_HDD_NUMBER with ATA_HDD_WIPE_1.. of a filter rule file.
MethodRuleList ParseErasureRules(const std::string& text);
// "[VERIFY]" VERIFY_NUMBER with VERIFY_WIPE_1.. of a verification rule file.
MethodRuleList ParseVerificationRules(const std::string& text);

// Sets the allowed marks of every method of `table`: first back to their load-time state,
// then, for a present list, exactly the methods whose titles it names.
void ApplyRuleLists(WipeTable& table, const MethodRuleList& erasure, const MethodRuleList& verification);

// The folder the rule files are read from, and the files in it (names as a profile stores
// them, sorted ignoring case).
std::string RulesFolder();
std::vector<std::string> RuleFileNames();

// Reads the active profile's two rule files and applies them to the table in force. Run
// after every load of the active profile.
void ApplyMethodRules();
