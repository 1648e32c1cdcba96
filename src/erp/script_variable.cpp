/*
 * Carries out a script's variable commands: create, assign, append, base64-encode, and ask the
 * operator for the device's user fields. ASSIGN and BASE64_ENCODE share AssignedValue. It resolves
 * the source operand, and for a name containing "_XML" assigned to a variable, it replaces the
 * path with the file's content within the run's size limit. Targets are taken as written and cut
 * to 63 characters.
 */
#include <openssl/evp.h>
#include <sys/stat.h>

#include "erp/script_commands.h"
#include "erp/script_user_fields.h"
#include "erp/script_values.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/report_records.h"

namespace {

std::string TargetName(const std::string& operand) {
  std::string name = ScriptOperandText(operand);
  // A 70-character name keeps its first 63, so two long names that share those collide.
  if (name.size() > kMaxVariableName) name.resize(kMaxVariableName);
  return name;
}

void Create(ScriptRun& run, const std::string& operand) {
  std::string name = TargetName(operand);
  int index = -1;
  // An existing name keeps its value and its index is reported; past 31 variables the new one is
  // refused and -1 is reported.
  for (size_t i = 0; i < run.variables.size(); ++i) {
    if (run.variables[i].name == name) index = static_cast<int>(i);
  }
  if (index < 0 && static_cast<int>(run.variables.size()) >= kMaxScriptVariables) {
    WriteLogF(0, "VARIABLE count exceeded.  Can't create %s\n", name.c_str());
  } else if (index < 0) {
    run.variables.push_back({name, ""});
    index = static_cast<int>(run.variables.size()) - 1;
  }
  run.DebugF("  - Added Variable %s returned %d\n", name.c_str(), index);
}

// The content of the file an "_XML" value names ("" unless it is a regular file: a device or
// a pipe could be endless), or nothing when it would pass the size limit.
bool ReadXmlValue(ScriptRun& run, const std::string& path, std::string& content) {
  std::string resolved = fs::Resolve(path);
  content.clear();
  struct stat st;
  // A missing path, or one that is not a regular file, yields "" and the run goes on.
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  // The headroom is the limit minus what the run already holds, floored at 0: with 4,096 allowed
  // and 3,000 used, a file over 1,096 bytes stops the run.
  if (static_cast<size_t>(st.st_size) > run.limits.bytes - std::min(run.limits.bytes, run.Bytes())) {
    run.Stop(FormatText("size limit of %zu bytes passed by %s", run.limits.bytes, path.c_str()));
    return false;
  }
  fs::ReadFile(resolved, content);
  return true;
}

// The value ASSIGN and BASE64_ENCODE give their target; false when nothing is to change.
bool AssignedValue(ScriptRun& run, const std::string& target, const std::string& operand, std::string& value) {
  if (IsScriptLiteral(operand)) {
    value = ScriptOperandText(operand);
    return true;
  }
  std::string name = ScriptOperandText(operand);
  // Assigning X to X returns false, so nothing is written.
  if (name == target) return false;
  value = ResolveScriptValue(run, operand);
  if (name.find("_XML") == std::string::npos) return true;
  // A user-field target keeps the path; only a variable receives the file's content.
  if (run.FindVariable(target) == nullptr) return true;
  return ReadXmlValue(run, value, value);
}

std::string Base64(const std::string& text) {
  // Room for 4 characters per 3 input bytes plus the terminator EVP_EncodeBlock writes: 5 bytes
  // give 8 characters in a 9-byte buffer, which is then cut back to 8.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<size_t>(length));
  return out;
}

void GetUserFields(ScriptRun& run) {
  WriteLog("SCRIPT_VARIABLE_GET_USERFIELDS\n", 0);
  // The prompt is bounded by what is left of the run's time.
  if (Script_GetUserFields(run.device, run.RemainingMs()) < 0) {
    run.Stop("the operator gave no answer to the user-field prompts");
    return;
  }
  if (!run.test_run || run.device.system == nullptr) return;
  const std::vector<UserField>& fields = run.device.system->user_fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    run.DebugF("  DeviceUserField[%zu] (%s) = %s\n", i, fields[i].name.c_str(), fields[i].value.c_str());
  }
}

}  // namespace

void RunVariableLine(ScriptRun& run, int sub, const ScriptLineWords& words) {
  if (sub == kVarCreate) return Create(run, words.rest);
  if (sub == kVarGetUserFields) return GetUserFields(run);
  std::string first, second;
  SplitOperands(words.rest, first, second);
  std::string target = TargetName(first);
  std::string value;
  switch (sub) {
    case kVarAssign:
      if (AssignedValue(run, target, second, value) && !run.ended) SetScriptTarget(run, target, value);
      break;
    case kVarAppend:
      // Appends to the target's current value; an unknown target reads as its own name, and
      // SetScriptTarget then writes nothing.
      SetScriptTarget(run, target, ResolveScriptValue(run, target) + ResolveScriptValue(run, second));
      break;
    case kVarBase64Encode: {
      bool changed = AssignedValue(run, target, second, value);
      if (run.ended) break;
      ScriptVariable* variable = run.FindVariable(target);
      if (variable == nullptr) {
        WriteLogF(0, "Parse Script : !!!!  Can't locate variable %s to encode the data!!!!\n", target.c_str());
        break;
      }
      // When the source was the target itself, its current value is encoded in place.
      if (changed) variable->value = value;
      variable->value = Base64(variable->value);
      run.DebugF("  - Set %s to %s\n", target.c_str(), variable->value.c_str());
      break;
    }
    default:
      break;
  }
}
