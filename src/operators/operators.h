// The operator accounts: the account file ("config\login.pass", override folder first), the
// privilege groups ("Privileges\<group>.pvg"), adding, password changes, logins and the
// current operator. One process-wide store; every function may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kAdministrator = "Administrator";
// The password Administrator gets on a first start: known to anyone, so a console other
// hosts reach stays closed while it is set, and it is not taken again.
constexpr const char* kShippedPassword = "tamvi";
constexpr size_t kOperatorLimit = 200;
constexpr size_t kOperatorNameLimit = 31;  // bytes, the file's field less its NUL
constexpr size_t kGroupNameLimit = 29;

struct OperatorAccount {
  std::string name;
  std::string group;        // "" when the privileges are the record's own bits
  std::string hash;         // HashKind kScrypt or kLegacy text
  uint16_t privileges = 0;  // the record's bits (a stored 0x00FF reads as 0)
};

// The account file's header values.
struct OperatorSettings {
  bool login_required = false;
  int duration_type = 0;  // 0 until logout, 1 time restriction (minutes), 2 drive restriction
  int restriction = 0;    // 0..255
};

// Start-up: reads the account file (logging each operator with "scrypt" or "sha1" in place
// of its hash, and a file without Administrator as one to remove); without a file, creates
// Administrator with "tamvi" and saves it (nothing when the hash cannot be made).
void LoadOperators();
// True once LoadOperators has run.
bool OperatorsLoaded();
// Writes the account file (temporary file, then rename; mode 0600). False when it could not,
// and (logged) while the last load could not read the whole file: the file is then kept.
bool SaveOperators();

// The account window's one entry: "*" add (with `privileges` and `group`), "+" change password, "," log in.
// 77 after an add or a login, 1 after a password change, 0 on failure (an unknown name for
// "+" included). Never sleeps: the caller delays a failed login's answer.
int OperatorAction(const std::string& action, const std::string& name, const std::string& password,
                   uint16_t privileges = 0, const std::string& group = {});

// Why an operator change was refused; kOk when it was made and saved.
enum class OperatorError { kOk, kBadInput, kExists, kUnknown, kFull, kNotSaved };
struct OperatorOutcome {
  OperatorError error = OperatorError::kOk;
  std::string message;  // the reason for the operator ("User Already Exists!", ...)
};
// Checks of typed values; "" when good, else the reason.
std::string CheckOperatorName(const std::string& name);   // 1..31 bytes, printable, no quotes
std::string CheckGroupName(const std::string& group);     // "" allowed; 1..29, a plain file name
std::string CheckPassword(const std::string& password);   // at most kPasswordLimit bytes

OperatorOutcome AddOperator(const std::string& name, const std::string& password, const std::string& group,
                            uint16_t privileges);
OperatorOutcome ChangePassword(const std::string& name, const std::string& password);
// Sets an operator's group and own bits (Administrator's privileges cannot be changed).
OperatorOutcome SetOperatorPrivileges(const std::string& name, const std::string& group, uint16_t privileges);
// The header values; the login-required switch rewrites the clients' local settings file
// and tells the listeners at once, and every change is saved with the account file.
OperatorOutcome SetOperatorSettings(const OperatorSettings& settings);
OperatorSettings GetOperatorSettings();
std::vector<OperatorAccount> OperatorAccounts();
std::optional<OperatorAccount> FindOperator(const std::string& name);  // exact case

// What a good login gives.
struct OperatorLogin {
  std::string name;
  std::string group;
  uint16_t privileges = 0;  // the group's when it has one (loaded now), else the record's
  bool administrator = false;
};
// Checks the password (rewriting an older-form hash in the scrypt form); on success makes
// `name` the current operator, shows "Password Accepted", rewrites the clients' local
// settings file and returns the login. Otherwise shows "Invalid Password" and returns none.
std::optional<OperatorLogin> LogInOperator(const std::string& name, const std::string& password);
// Ends one login of `name`, the latest (every login when `name` is empty), and shows the
// window's status. Each login counts apart: with two logins of one name, one logout leaves
// that name logged in.
void LogOutOperator(const std::string& name = {});
// The logged-in operator: the name of the latest login not yet ended; "" when none is left.
std::string CurrentOperator();

// Privilege groups: the bits of the group file's entries (unknown entries are logged and
// skipped); none when the file is missing or the name is refused.
std::optional<uint16_t> LoadPrivilegeGroup(const std::string& group);
bool SavePrivilegeGroup(const std::string& group, uint16_t privileges);
// The groups that have a file, sorted ignoring case.
std::vector<std::string> PrivilegeGroupNames();
// What a login of `account` gives: its group's privileges when it has a group whose file
// reads (never for Administrator), else the record's own.
uint16_t AccountPrivileges(const OperatorAccount& account);

// The operator window's title: `text`, else "%s Logged In", else
// "Operator Login : No operator is logged in!".
void ShowOperatorStatus(const std::string& text = {});
std::string OperatorWindowTitle();
// The status-line text for an operator logged in `minutes_since_login` ago with
// `drives_remaining`, under the header's duration type ("No Operator" for "").
std::string OperatorStatusLine(const std::string& name, const OperatorSettings& settings, int minutes_since_login,
                               int drives_remaining);

// Called (outside any lock) whenever the accounts or the header change, so that the console
// can take privileges and the login switch anew.
void AddOperatorsListener(std::function<void()> listener);

// Start-up wiring: load_operators, the clients' operator name.
struct Parts;
void RegisterOperators(Parts& parts);
