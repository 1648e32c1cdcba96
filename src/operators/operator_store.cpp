/*
 * Holds the operator accounts, login settings, the stack of logged-in names and the window title
 * in one process-wide store, read from and written to the account file. AddOperator,
 * ChangePassword, SetOperatorPrivileges, SetOperatorSettings and the legacy-hash rewrite each take
 * the save mutex, edit the store under the data mutex, write the whole file, and take back their
 * own edit when the write fails; the first four then tell listeners. Locks are taken save mutex
 * first, then data mutex, never the other way. Saves are refused until a load read the file whole
 * or made it.
 */
#include "operators/operator_store.h"

#include <algorithm>
#include <mutex>

#include "foundation/log.h"
#include "operators/account_file.h"
#include "operators/operators.h"
#include "operators/password_hash.h"
#include "operators/printable_text.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/local_client_file.h"

namespace {

constexpr const char* kNobodyTitle = "Operator Login : No operator is logged in!";

// The data mutex guards every field but save_mutex; readers copy out under it.
struct Store {
  std::mutex mutex;
  std::vector<OperatorAccount> accounts;
  OperatorSettings settings;
  bool loaded = false;
  // Why saves are refused ("" when they may write): until a load read the whole file (or
  // made it), a save would write a partial list over it.
  std::string save_refused = "the operator accounts have not been read";
  std::vector<std::string> logged_in;  // one entry per login, in login order; the last is current
  std::string title = kNobodyTitle;
  std::vector<std::function<void()>> listeners;
  // Held from a change through its save (and its undo when the save fails), so that no other
  // save writes a change that is then undone, and no undo takes back another's change.
  std::mutex save_mutex;
};

// A function-local static, built on first use; C++ makes that first construction happen once even
// across threads.
Store& TheStore() {
  static Store store;
  return store;
}

// Exact-case match on the name; callers hold the data mutex when the vector is the store's.
std::vector<OperatorAccount>::iterator Find(std::vector<OperatorAccount>& accounts, const std::string& name) {
  return std::find_if(accounts.begin(), accounts.end(), [&](const OperatorAccount& a) { return a.name == name; });
}

std::string AccountFolder() {
  const ProcessState& state = State();
  // The override folder wins when set; trailing separators are dropped so "D:\srv\" and "D:\srv"
  // give the same path.
  std::string folder = state.override_folder.empty() ? state.server_folder : state.override_folder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

std::string AccountFilePath() {
  std::string folder = AccountFolder();
  // An empty folder leaves the relative path config\login.pass.
  return (folder.empty() ? std::string() : folder + "\\") + "config\\login.pass";
}

OperatorOutcome Refused(OperatorError error, const std::string& message) { return {error, message}; }

OperatorOutcome NotSaved() { return Refused(OperatorError::kNotSaved, "Can not update passwords file"); }

// Writes the account file; the caller holds the save mutex.
bool SaveHoldingSaveMutex(Store& s) {
  std::vector<OperatorAccount> accounts;
  OperatorSettings settings;
  std::string refused;
  {
    std::lock_guard lock(s.mutex);
    accounts = s.accounts;
    settings = s.settings;
    refused = s.save_refused;
  }
  if (!refused.empty()) {
    WriteLogF(0, "Can not update passwords file: %s\n", refused.c_str());
    return false;
  }
  // Each account's privileges are written as AccountPrivileges gives them, not as the store holds
  // them.
  for (OperatorAccount& a : accounts) a.privileges = AccountPrivileges(a);
  const std::string folder = AccountFolder();
  // The config folder is made before the write so a first save finds it.
  fs::CreateDirectories((folder.empty() ? std::string() : folder + "\\") + "config");
  // 0600 asks for owner read and write only.
  if (fs::SaveFile(AccountFilePath(), FormatAccountFile(settings, accounts), 0600)) return true;
  WriteLogPlain("Can not update passwords file\n");
  return false;
}

// After a good login with an older-form hash: the scrypt form replaces it, if nobody changed
// the password meanwhile; the older one stays when the file cannot take the new.
void RewriteLegacyHash(const std::string& name, const std::string& old_hash, const std::string& password) {
  // Hashed before any lock, so neither mutex is held while hashing.
  std::string hash = HashPassword(password);
  if (hash.empty()) return;
  Store& s = TheStore();
  std::lock_guard save(s.save_mutex);
  {
    std::lock_guard lock(s.mutex);
    auto it = Find(s.accounts, name);
    // A vanished account or a different hash means the password changed meanwhile; the newer hash
    // is kept.
    if (it == s.accounts.end() || it->hash != old_hash) return;
    it->hash = hash;
  }
  if (SaveHoldingSaveMutex(s)) {
    WriteLogF(0, "Operator %s: password hash rewritten as scrypt\n", PrintableText(name).c_str());
    return;
  }
  // Undone only while the new hash is still the stored one.
  std::lock_guard lock(s.mutex);
  auto it = Find(s.accounts, name);
  if (it != s.accounts.end() && it->hash == hash) it->hash = old_hash;
}

// First start: Administrator with the default password, saved. Without a hash nothing is
// saved, so the next start makes Administrator again. The caller holds the save mutex.
void CreateAdministrator(Store& s, const std::string& path) {
  std::string hash = HashPassword(kShippedPassword);
  {
    std::lock_guard lock(s.mutex);
    s.accounts.clear();
    s.settings = OperatorSettings();
    s.loaded = true;
    // The refusal is set first and cleared only with the account in place, so an unhashable
    // password leaves this run unable to save.
    s.save_refused = "Administrator's password could not be hashed";
    if (!hash.empty()) {
      s.accounts.push_back({kAdministrator, "", hash, 0});
      s.save_refused.clear();
    }
  }
  if (hash.empty()) {
    WriteLogF(0, "Can not hash Administrator's password: %s not made; Administrator is made at the next start\n",
              path.c_str());
    return;
  }
  // A failed write is logged inside, and the account stays in memory for this run.
  SaveHoldingSaveMutex(s);
}

// Reads the account file into the store (or makes it); the caller holds the save mutex.
void ReadAccounts(Store& s) {
  {
    std::lock_guard lock(s.mutex);
    // Emptied first, so readers see no accounts until the assignment below replaces them.
    s.accounts.clear();
  }
  const std::string path = AccountFilePath();
  WriteLogF(0, "\nReading Login file: %s\n", path.c_str());
  if (!fs::Exists(path)) return CreateAdministrator(s, path);
  std::string stored;
  // At most kAccountFileLimit bytes are read; a read that was not whole still parses what came,
  // but keeps saves refused.
  const bool whole = fs::ReadFileStart(path, kAccountFileLimit, stored);
  if (!whole) WriteLogF(0, "Can not read %s\n", path.c_str());
  AccountFileContent content = ParseAccountFile(stored);
  // The same min of header count, limit and records read that the parse used. Example: header 5
  // with 3 records gives 3 taken, and the mismatch is logged.
  const size_t taken = std::min<size_t>(
      std::min<size_t>(static_cast<size_t>(std::max(content.header_count, 0L)), kOperatorLimit), content.records_read);
  if (content.header_count < 0 || static_cast<size_t>(content.header_count) != taken) {
    WriteLogF(0, "Login file: %ld operators in its header, %zu records read, %zu taken\n", content.header_count,
              content.records_read, taken);
  }
  bool administrator = false;
  for (size_t i = 0; i < content.accounts.size(); ++i) {
    OperatorAccount& a = content.accounts[i];
    // stored_privileges is index-aligned with accounts, so the log shows the raw stored word
    // beside each kept name.
    WriteLogF(0, "Operator %d: %-15s  Passwd Hash: %s   Priv: %x\n", static_cast<int>(i), PrintableText(a.name).c_str(),
              HashKindName(StoredHashKind(a.hash)), content.stored_privileges[i]);
    administrator = administrator || a.name == kAdministrator;
    a.privileges = AccountPrivileges(a);
  }
  WriteLogPlain("\n\n");
  // Only logged: the file is kept as read and no account is made.
  if (!administrator) {
    WriteLogF(0, "No Administrator in %s: remove the file and restart to create Administrator anew\n", path.c_str());
  }
  std::lock_guard lock(s.mutex);
  s.accounts = std::move(content.accounts);
  s.settings = content.settings;
  s.loaded = true;
  s.save_refused = whole ? std::string() : path + " was not read whole, so it is not written over until a start reads it whole";
}

}  // namespace

void NotifyOperatorsListeners() {
  Store& s = TheStore();
  // Copied under the mutex and called outside it, so a listener may call back into the store
  // without deadlocking on the non-recursive mutex.
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(s.mutex);
    listeners = s.listeners;
  }
  for (const auto& listener : listeners) listener();
}

// Sets the privileges of every non-Administrator account in the group, compared ignoring case;
// nothing is saved and no listener is told.
void ApplyGroupPrivileges(const std::string& group, uint16_t privileges) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  for (OperatorAccount& a : s.accounts) {
    if (a.name != kAdministrator && !a.group.empty() && fs::EqualsIgnoreCase(a.group, group)) {
      a.privileges = privileges;
    }
  }
}

void AddOperatorsListener(std::function<void()> listener) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.listeners.push_back(std::move(listener));
}

void LoadOperators() {
  Store& s = TheStore();
  {
    // The save mutex keeps any save from writing while the read replaces the list.
    std::lock_guard save(s.save_mutex);
    ReadAccounts(s);
  }
  NotifyOperatorsListeners();
}

bool OperatorsLoaded() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.loaded;
}

bool SaveOperators() {
  Store& s = TheStore();
  std::lock_guard save(s.save_mutex);
  return SaveHoldingSaveMutex(s);
}

OperatorOutcome AddOperator(const std::string& name, const std::string& password, const std::string& group,
                            uint16_t privileges) {
  // Input is checked before any lock; the first failing check gives the message.
  for (const std::string& reason : {CheckOperatorName(name), CheckGroupName(group), CheckPassword(password)}) {
    if (!reason.empty()) return Refused(OperatorError::kBadInput, reason);
  }
  Store& s = TheStore();
  // Run twice: once before hashing to refuse early, and again under the save mutex, since another
  // add may have taken the name or the last place meanwhile.
  auto check = [&]() -> OperatorError {
    if (Find(s.accounts, name) != s.accounts.end()) return OperatorError::kExists;
    if (s.accounts.size() >= kOperatorLimit) return OperatorError::kFull;
    return OperatorError::kOk;
  };
  auto refuse = [&](OperatorError error) {
    if (error == OperatorError::kExists) {
      ShowOperatorStatus("User Already Exists!");
      return Refused(error, "User Already Exists!");
    }
    return Refused(error, FormatText("No more than %zu operators can be kept", kOperatorLimit));
  };
  OperatorError error;
  {
    std::lock_guard lock(s.mutex);
    error = check();
  }
  if (error != OperatorError::kOk) return refuse(error);
  std::string hash = HashPassword(password);
  if (hash.empty()) return Refused(OperatorError::kNotSaved, "The password could not be hashed");
  OperatorAccount account{name, group, hash, TablePrivilegeBits(privileges)};
  account.privileges = AccountPrivileges(account);
  {
    std::lock_guard save(s.save_mutex);
    {
      std::lock_guard lock(s.mutex);
      error = check();
      if (error == OperatorError::kOk) s.accounts.push_back(account);
    }
    if (error != OperatorError::kOk) return refuse(error);
    // With the save mutex held no other add of this name can have come in, so erasing by name
    // removes exactly this one.
    if (!SaveHoldingSaveMutex(s)) {
      std::lock_guard lock(s.mutex);
      auto it = Find(s.accounts, name);
      if (it != s.accounts.end()) s.accounts.erase(it);
      return NotSaved();
    }
  }
  NotifyOperatorsListeners();
  return {};
}

OperatorOutcome ChangePassword(const std::string& name, const std::string& password) {
  if (std::string reason = CheckPassword(password); !reason.empty()) return Refused(OperatorError::kBadInput, reason);
  // A quick refusal before hashing; the account is looked up again under the lock.
  if (!FindOperator(name)) return Refused(OperatorError::kUnknown, "Unknown operator");
  std::string hash;
  // An empty password keeps the stored hash; the file is still written and listeners told.
  if (!password.empty()) {
    hash = HashPassword(password);
    if (hash.empty()) return Refused(OperatorError::kNotSaved, "The password could not be hashed");
  }
  Store& s = TheStore();
  {
    std::lock_guard save(s.save_mutex);
    std::string before;
    {
      std::lock_guard lock(s.mutex);
      auto it = Find(s.accounts, name);
      if (it == s.accounts.end()) return Refused(OperatorError::kUnknown, "Unknown operator");
      before = it->hash;
      if (!hash.empty()) it->hash = hash;
    }
    if (!SaveHoldingSaveMutex(s)) {
      std::lock_guard lock(s.mutex);
      auto it = Find(s.accounts, name);
      // Put back only while the stored hash is still the one set here.
      if (!hash.empty() && it != s.accounts.end() && it->hash == hash) it->hash = before;
      return NotSaved();
    }
  }
  NotifyOperatorsListeners();
  return {};
}

OperatorOutcome SetOperatorPrivileges(const std::string& name, const std::string& group, uint16_t privileges) {
  if (name == kAdministrator) return Refused(OperatorError::kBadInput, "Administrator's privileges cannot be changed");
  if (std::string reason = CheckGroupName(group); !reason.empty()) return Refused(OperatorError::kBadInput, reason);
  // The new privileges are worked out before any lock, from the table bits and the new group.
  const uint16_t bits = AccountPrivileges({name, group, {}, TablePrivilegeBits(privileges)});
  Store& s = TheStore();
  {
    std::lock_guard save(s.save_mutex);
    OperatorAccount before;
    {
      std::lock_guard lock(s.mutex);
      auto it = Find(s.accounts, name);
      if (it == s.accounts.end()) return Refused(OperatorError::kUnknown, "Unknown operator");
      before = *it;
      it->group = group;
      it->privileges = bits;
    }
    if (!SaveHoldingSaveMutex(s)) {
      std::lock_guard lock(s.mutex);
      auto it = Find(s.accounts, name);
      if (it != s.accounts.end()) {
        // Only group and privileges go back; the account's other fields were not touched.
        it->group = before.group;
        it->privileges = before.privileges;
      }
      return NotSaved();
    }
  }
  NotifyOperatorsListeners();
  return {};
}

OperatorOutcome SetOperatorSettings(const OperatorSettings& settings) {
  // The ranges match the one-byte fields the file keeps for them.
  if (settings.duration_type < 0 || settings.duration_type > 2) {
    return Refused(OperatorError::kBadInput, "The login duration type is 0, 1 or 2");
  }
  if (settings.restriction < 0 || settings.restriction > 255) {
    return Refused(OperatorError::kBadInput, "The restriction is 0 to 255");
  }
  Store& s = TheStore();
  {
    std::lock_guard save(s.save_mutex);
    OperatorSettings before;
    {
      std::lock_guard lock(s.mutex);
      before = s.settings;
      s.settings = settings;
    }
    if (!SaveHoldingSaveMutex(s)) {
      std::lock_guard lock(s.mutex);
      s.settings = before;
      return NotSaved();
    }
  }
  // Runs only after the account file was saved.
  SaveLocalClientINI();
  NotifyOperatorsListeners();
  return {};
}

OperatorSettings GetOperatorSettings() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.settings;
}

std::vector<OperatorAccount> OperatorAccounts() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.accounts;
}

std::optional<OperatorAccount> FindOperator(const std::string& name) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = Find(s.accounts, name);
  if (it == s.accounts.end()) return std::nullopt;
  return *it;
}

std::optional<OperatorLogin> LogInOperator(const std::string& name, const std::string& password) {
  std::optional<OperatorAccount> account = FindOperator(name);
  // An unknown name, an overlong password and a wrong password all give the same status and
  // result.
  if (!account || !CheckPassword(password).empty() || !PasswordMatches(account->hash, name, password)) {
    ShowOperatorStatus("Invalid Password");
    return std::nullopt;
  }
  // The login goes on whether or not the rewrite is saved.
  if (StoredHashKind(account->hash) == HashKind::kLegacy) RewriteLegacyHash(name, account->hash, password);
  OperatorLogin login{account->name, account->group, AccountPrivileges(*account), account->name == kAdministrator};
  Store& s = TheStore();
  {
    std::lock_guard lock(s.mutex);
    // Pushed even when the name is already logged in. Example: logins A, B, A then logging out A
    // leaves A, B, with B current.
    s.logged_in.push_back(name);
  }
  ShowOperatorStatus("Password Accepted");
  SaveLocalClientINI();
  return login;
}

void LogOutOperator(const std::string& name) {
  Store& s = TheStore();
  {
    std::lock_guard lock(s.mutex);
    // An empty name logs everyone out.
    if (name.empty()) {
      s.logged_in.clear();
    } else if (auto it = std::find(s.logged_in.rbegin(), s.logged_in.rend(), name); it != s.logged_in.rend()) {
      // std::next(it).base() is the forward iterator to the element the reverse search found, the
      // latest login of that name.
      s.logged_in.erase(std::next(it).base());
    }
  }
  ShowOperatorStatus();
}

std::string CurrentOperator() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.logged_in.empty() ? std::string() : s.logged_in.back();
}

void ShowOperatorStatus(const std::string& text) {
  // Read before the title lock, since CurrentOperator takes the data mutex itself.
  std::string current = CurrentOperator();
  // An explicit text wins, then the current operator, then the nobody title.
  std::string title = !text.empty() ? text : !current.empty() ? current + " Logged In" : kNobodyTitle;
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.title = title;
}

std::string OperatorWindowTitle() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.title;
}
