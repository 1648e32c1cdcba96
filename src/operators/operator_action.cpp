/*
 * Validates operator names, group names and passwords, returning an empty string when valid or a
 * message saying why not; maps one-character action codes onto store calls; and formats the
 * operator status line from the login settings.
 */
#include <algorithm>

#include "foundation/log.h"
#include "operators/operators.h"
#include "operators/password_hash.h"
#include "platform/fs.h"

namespace {

bool IsControl(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // ASCII control codes and DEL; bytes of 0x80 and above pass.
  return u < 0x20 || u == 0x7F;
}

}  // namespace

std::string CheckOperatorName(const std::string& name) {
  if (name.empty()) return "Enter the operator's name";
  // The size counts bytes, so a multibyte UTF-8 name reaches the limit sooner.
  if (name.size() > kOperatorNameLimit) return FormatText("Names are at most %zu characters", kOperatorNameLimit);
  if (std::any_of(name.begin(), name.end(), [](char c) { return IsControl(c) || c == '"'; })) {
    return "Names may not hold quotes or control characters";
  }
  return {};
}

std::string CheckGroupName(const std::string& group) {
  // An empty group is valid: the account then has no group.
  if (group.empty()) return {};
  if (group.size() > kGroupNameLimit) return FormatText("Group names are at most %zu characters", kGroupNameLimit);
  // The cleaned name must equal the input, so any character the cleaner would change is refused
  // rather than altered.
  if (!fs::IsPlainFileName(group) || fs::CleanNamePart(group) != group) {
    return "Group names are file names: no separators, \"..\", quotes, wildcards or control characters";
  }
  return {};
}

std::string CheckPassword(const std::string& password) {
  if (password.size() > kPasswordLimit) return FormatText("Passwords are at most %zu characters", kPasswordLimit);
  return {};
}

int OperatorAction(const std::string& action, const std::string& name, const std::string& password,
                   uint16_t privileges, const std::string& group) {
  // Add and login return 77 on success, a password change 1; any failure or unknown action gives
  // 0.
  if (action == "*") return AddOperator(name, password, group, privileges).error == OperatorError::kOk ? 77 : 0;
  if (action == "+") return ChangePassword(name, password).error == OperatorError::kOk ? 1 : 0;
  if (action == ",") return LogInOperator(name, password) ? 77 : 0;
  return 0;
}

std::string OperatorStatusLine(const std::string& name, const OperatorSettings& settings, int minutes_since_login,
                               int drives_remaining) {
  if (name.empty()) return "No Operator";
  switch (settings.duration_type) {
    case 1:
      return FormatText("%s   -   Time Restriction (min) : %02d   Time Remaining (min) : %02d", name.c_str(),
                        settings.restriction, std::max(0, settings.restriction - minutes_since_login));
    case 2:
      return FormatText("%s   -   Drive Restriction : %d   Drives Remaining : %d", name.c_str(), settings.restriction,
                        drives_remaining);
    default:
      return FormatText("%s   -   Until Logout", name.c_str());
  }
}
