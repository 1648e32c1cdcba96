/*
 * Serves the operator-account API of an Administrator session. OperatorsRoute checks the session
 * kind, answers GET with OperatorsJson, and hands a POST's parsed form to RunAction. RunAction
 * validates the inputs its action needs, calls one change in the operators library, and turns a
 * refusal into an HTTP status through Refused. RunAction reports through `changed` and `subject`
 * whether a change happened and what it touched, so only successful changes reach the audit log.
 */
#include "console/operators_routes.h"

#include <algorithm>
#include <optional>

#include "console/console_audit.h"
#include "console/console_replies.h"
#include "console/form_body.h"
#include "console/json_writer.h"
#include "console/panels.h"
#include "console/reporting_fields.h"
#include "operators/operators.h"
#include "operators/privileges.h"

namespace {

using Form = PanelArgs;

// These are passed as ParseCount's limits and match the ranges the refusal reasons give: 0 to 255
// and 0 to 2.
constexpr int kRestrictionLimit = 255;
constexpr int kLastDurationType = 2;

void WriteNames(JsonWriter& json, const std::vector<std::string>& names) {
  json.BeginArray();
  for (const std::string& name : names) json.String(name);
  json.EndArray();
}

std::string OperatorsJson() {
  std::vector<OperatorAccount> accounts = OperatorAccounts();
  // stable_partition puts the Administrator account first and keeps the others in their original
  // order.
  std::stable_partition(accounts.begin(), accounts.end(),
                        [](const OperatorAccount& a) { return a.name == kAdministrator; });
  JsonWriter json;
  json.BeginObject().Key("operators").BeginArray();
  for (const OperatorAccount& a : accounts) {
    json.BeginObject()
        .Key("name").String(a.name)
        .Key("group").String(a.group)
        .Key("label").String(a.group.empty() ? a.name : a.name + " (" + a.group + ")");
    json.Key("privileges");
    WriteNames(json, PrivilegeNames(AccountPrivileges(a)));
    json.EndObject();
  }
  json.EndArray();
  const std::vector<std::string> groups = PrivilegeGroupNames();
  json.Key("groups");
  WriteNames(json, groups);
  // What each group file gives, members or not (none for a file that does not read).
  json.Key("groupPrivileges").BeginObject();
  for (const std::string& group : groups) {
    json.Key(group);
    WriteNames(json, PrivilegeNames(LoadPrivilegeGroup(group).value_or(0)));
  }
  json.EndObject();
  json.Key("privileges");
  // With every bit of the 16-bit mask set, this gives the full list of privilege names the page
  // offers.
  WriteNames(json, PrivilegeNames(0xFFFF));
  const OperatorSettings settings = GetOperatorSettings();
  json.Key("settings").BeginObject()
      .Key("loginRequired").Bool(settings.login_required)
      .Key("durationType").Number(settings.duration_type)
      .Key("restriction").Number(settings.restriction)
      .EndObject();
  json.Key("title").String(OperatorWindowTitle());
  json.EndObject();
  return json.Text();
}

// "PXE Configuration,Imaging Configuration" (blanks around a name and empty entries are
// ignored); none when a name is not in the table.
std::optional<uint16_t> ParsePrivileges(const std::string& text, std::string& unknown) {
  std::vector<std::string> names;
  size_t start = 0;
  // `<=` gives one more pass after the last comma, so a trailing entry is read: " A , B" yields
  // "A" and "B"; "A,,B" drops its empty middle entry; empty text yields no names and bits 0.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    const size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  uint16_t bits = 0;
  for (const std::string& name : names) {
    // Every name is checked before any bits are set, and the first unknown name is the one
    // reported.
    if (!FindPrivilege(name)) {
      unknown = name;
      return std::nullopt;
    }
  }
  PrivilegeBits(names, bits);
  return bits;
}

std::optional<bool> ParseSwitch(const std::string& text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}

HttpResponse Refused(const OperatorOutcome& outcome) {
  switch (outcome.error) {
    case OperatorError::kBadInput: return JsonError(400, outcome.message);
    case OperatorError::kExists: return JsonError(409, outcome.message.empty() ? "User Already Exists!" : outcome.message);
    case OperatorError::kUnknown: return JsonError(404, outcome.message.empty() ? "No such operator" : outcome.message);
    case OperatorError::kFull: return JsonError(409, outcome.message);
    case OperatorError::kNotSaved:
    case OperatorError::kOk: break;
  }
  // kNotSaved, and any outcome reaching here, becomes 500 with the outcome's message or a default.
  return JsonError(500, outcome.message.empty() ? "The account file could not be saved" : outcome.message);
}

// The settings of the form, each one kept as it is when the form leaves it out.
std::optional<OperatorSettings> FormSettings(const Form& form, std::string& reason) {
  // Starting from the stored settings lets the form change any subset and leave the rest as they
  // are.
  OperatorSettings settings = GetOperatorSettings();
  if (form.count("loginRequired")) {
    std::optional<bool> on = ParseSwitch(PanelArg(form, "loginRequired"));
    if (!on) {
      reason = "loginRequired is true or false";
      return std::nullopt;
    }
    settings.login_required = *on;
  }
  if (form.count("durationType")) {
    int type = 0;
    if (!ParseCount(PanelArg(form, "durationType"), kLastDurationType, type)) {
      reason = "durationType is 0, 1 or 2";
      return std::nullopt;
    }
    settings.duration_type = type;
  }
  if (form.count("restriction")) {
    int restriction = 0;
    if (!ParseCount(PanelArg(form, "restriction"), kRestrictionLimit, restriction)) {
      reason = "restriction is a number from 0 to 255";
      return std::nullopt;
    }
    settings.restriction = restriction;
  }
  return settings;
}

// Runs `action`; on a change sets `changed` and `subject`, what the audit line names.
HttpResponse RunAction(const std::string& action, const Form& form, std::string& subject, bool& changed) {
  const std::string name = PanelArg(form, "name");
  const std::string group = PanelArg(form, "group");
  std::string unknown;
  // The privileges are parsed for every action, but only add, privileges and savegroup refuse an
  // unknown name.
  std::optional<uint16_t> privileges = ParsePrivileges(PanelArg(form, "privileges"), unknown);
  // The name is the audit subject by default; settings and savegroup replace it.
  subject = name;
  if (action == "add" || action == "password" || action == "privileges") {
    if (std::string why = CheckOperatorName(name); !why.empty()) return JsonError(400, why);
  }
  if (action == "add" || action == "password") {
    if (std::string why = CheckPassword(PanelArg(form, "password")); !why.empty()) return JsonError(400, why);
  }
  if (action == "password" && name == kAdministrator && PanelArg(form, "password") == kShippedPassword) {
    return JsonError(400, "Administrator's password cannot be set back to the one the server ships with: choose "
                          "another");
  }
  if (action == "add" || action == "privileges" || action == "savegroup") {
    if (!privileges) return JsonError(400, "unknown privilege " + unknown);
    if (std::string why = CheckGroupName(group); !why.empty()) return JsonError(400, why);
  }
  OperatorOutcome outcome;
  std::string reply = "{\"ok\":true}";
  if (action == "add") {
    outcome = AddOperator(name, PanelArg(form, "password"), group, *privileges);
    reply = "{\"result\":77}";
  } else if (action == "password") {
    outcome = ChangePassword(name, PanelArg(form, "password"));
    reply = "{\"result\":1}";
  } else if (action == "privileges") {
    outcome = SetOperatorPrivileges(name, group, *privileges);
  } else if (action == "settings") {
    std::string reason;
    std::optional<OperatorSettings> settings = FormSettings(form, reason);
    if (!settings) return JsonError(400, reason);
    // std::to_string of a bool gives 1 or 0, so the subject reads like "loginRequired=1
    // durationType=0 restriction=3".
    subject = "loginRequired=" + std::to_string(settings->login_required) +
              " durationType=" + std::to_string(settings->duration_type) +
              " restriction=" + std::to_string(settings->restriction);
    outcome = SetOperatorSettings(*settings);
  } else if (action == "savegroup") {
    if (group.empty()) return JsonError(400, "a privilege group needs a name");
    subject = group;
    if (!SavePrivilegeGroup(group, *privileges)) outcome = {OperatorError::kNotSaved, "The privilege group could not be saved"};
  } else {
    return JsonError(400, "unknown action " + action);
  }
  // Every refusal returns before `changed` is set, so refused input is never audited as a change.
  if (outcome.error != OperatorError::kOk) return Refused(outcome);
  changed = true;
  return JsonReply(200, reply);
}

}  // namespace

HttpResponse OperatorsRoute(const HttpRequest& request, const ConsoleSession& session) {
  // A refused session is audited with the method it tried, before any parsing happens.
  if (session.kind != SessionKind::kAdministrator) {
    WriteAudit("refused", session.operator_name, session.address, request.method + " /api/operators");
    return JsonError(403, "Your operator account has no access to the operator accounts");
  }
  if (request.method == "GET") return JsonReply(200, OperatorsJson());
  // Methods other than GET and POST get 405 and no audit line.
  if (request.method != "POST") return JsonError(405, "method not allowed");
  const Form form = ParseFormBody(request.body);
  const std::string action = PanelArg(form, "action");
  std::string subject;
  bool changed = false;
  HttpResponse reply = RunAction(action, form, subject, changed);
  if (changed) {
    WriteAudit("operators change", session.operator_name, session.address, action + " " + subject);
  }
  return reply;
}
